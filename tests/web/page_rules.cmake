# The page's JavaScript holds none of the converter's rules: no exit status compared as a number,
# no reading of a FONTX2 header by its offsets, no font format's first bytes. Those are decided in
# C++ (the page gets a typed result), so a change there cannot leave a copy here behind.
#
#   cmake -DWEB_DIR=web [-DEXPECTED=N] -P tests/web/page_rules.cmake
# scans WEB_DIR/*.js and fails unless it finds EXPECTED such lines (by default none).

if(NOT DEFINED EXPECTED)
  set(EXPECTED 0)
endif()

# Each rule: a name, then the pattern of a line that breaks it.
set(RULES
  "an exit status as a number"
  "status[ ]*[!=<>]=*[ ]*[0-9]|[!=]==?[ ]*(19|255)([^0-9]|$)|USAGE_STATUS|EXIT_[A-Z]"
  "a FONTX2 header read by its offsets"
  "FONTX2|FS\\.read\\(|[A-Za-z0-9_)]\\[[ ]*1[56][ ]*\\]"
  "a font format's first bytes"
  "wOFF|wOF2|OTTO|ttcf|STARTFONT|fcp['\"]|\\\\x00\\\\x01\\\\x00\\\\x00|\\\\x1[fF]\\\\x8[bB]|\\[[ ]*['\"]true['\"]|['\"]true['\"][ ]*[],]")

file(GLOB scripts "${WEB_DIR}/*.js")
if(NOT scripts)
  message(FATAL_ERROR "no JavaScript in ${WEB_DIR}")
endif()
set(found 0)
foreach(script IN LISTS scripts)
  file(STRINGS "${script}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(rules ${RULES})
    while(rules)
      list(POP_FRONT rules name pattern)
      if(line MATCHES "${pattern}")
        get_filename_component(file "${script}" NAME)
        message("${file}:${number}: ${name}: ${line}")
        math(EXPR found "${found} + 1")
      endif()
    endwhile()
  endforeach()
endforeach()
if(NOT found EQUAL EXPECTED)
  message(FATAL_ERROR "found ${found} lines that hold a converter's rule, expected ${EXPECTED}")
endif()
