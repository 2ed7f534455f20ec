// FreeType's library and faces from memory, shared by the PCF source and the outline drawer.
#include "freetype/freetype_face.h"

#include FT_TRUETYPE_TABLES_H

// The error header is included again under redefined list macros, so that it expands into code and
// message pairs ended by {0, nullptr}. The #undef clears its include guard so that it expands
// again. A code missing from the list gets a numeric message.
std::string freetypeReason(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
  struct Entry {
    int code;
    const char* message;
  };
  static const Entry ENTRIES[] =
#include FT_ERRORS_H
      ;
  for (const Entry& entry : ENTRIES)
    if (entry.message != nullptr && entry.code == error) return entry.message;
  return "FreeType error " + std::to_string(error);
}

Status openFace(std::span<const std::uint8_t> bytes, FT_Long index, OpenFace& open) {
  FT_Library library = nullptr;
  if (const FT_Error error = FT_Init_FreeType(&library))
    return Status::error("FreeType cannot start: " + freetypeReason(error));
  // The library is stored before the face is made, so it is still released when the face fails to
  // open.
  open.library.reset(library);
  FT_Face face = nullptr;
  if (const FT_Error error = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face))
    return Status::error("FreeType cannot read it: " + freetypeReason(error));
  open.face.reset(face);
  return Status::ok();
}

std::vector<std::uint8_t> sfntTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  // The first call, with no buffer, only reads the table's length. The second fills a buffer of
  // that size.
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
  std::vector<std::uint8_t> table(length);
  if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) != 0) return {};
  return table;
}
