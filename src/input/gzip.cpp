// gzip decompression with zlib, bounded; without zlib at build time, a message says so.
#include "input/gzip.h"

#include <algorithm>
#include <string>

#include "base/file_io.h"

#ifdef KESTROW_HAVE_ZLIB
#include <zlib.h>

Status gunzip(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out, std::size_t maxOutput,
              std::size_t* ignoredBytes) {
  out.clear();
  if (ignoredBytes != nullptr) *ignoredBytes = 0;
  z_stream stream{};
  // 16 + MAX_WBITS: gzip framing only, with its CRC checked.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Status::error("cannot start zlib");
  stream.next_in = const_cast<Bytef*>(compressed.data());
  std::size_t inputLeft = compressed.size();
  constexpr std::size_t CHUNK = std::size_t{1} << 20;
  int result = Z_OK;
  for (;;) {
    if (out.size() >= maxOutput + 1) break;
    const std::size_t grow = std::min(CHUNK, maxOutput + 1 - out.size());
    const std::size_t before = out.size();
    // A bomb costs at most 1.25 times the bound before it is refused.
    if (before + grow > out.capacity()) out.reserve(grownCapacity(out.capacity(), before + grow, maxOutput + 1));
    out.resize(before + grow);
    stream.next_out = out.data() + before;
    stream.avail_out = static_cast<uInt>(grow);
    const uInt inputNow = static_cast<uInt>(std::min<std::size_t>(inputLeft, UINT32_MAX));
    stream.avail_in = inputNow;
    result = inflate(&stream, Z_NO_FLUSH);
    inputLeft -= inputNow - stream.avail_in;
    out.resize(out.size() - stream.avail_out);
    // Concatenated members (as `cat a.gz b.gz` makes) decompress to the concatenation; what
    // follows the last member without a member's first two bytes is not gzip data at all.
    if (result == Z_STREAM_END && inputLeft > 0) {
      if (inputLeft < 2 || stream.next_in[0] != 0x1F || stream.next_in[1] != 0x8B) {
        if (ignoredBytes != nullptr) *ignoredBytes = inputLeft;
        break;
      }
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (result != Z_OK) break;
    if (inputLeft == 0 && stream.avail_out > 0) break;  // no more input, and inflate wants some
  }
  const std::string reason = stream.msg != nullptr ? stream.msg : "";
  inflateEnd(&stream);
  if (out.size() > maxOutput) {
    out.clear();
    return Status::error("it decompresses to more than " + std::to_string(maxOutput) +
                         " bytes, the most kestrow reads from a gzip file");
  }
  if (result == Z_STREAM_END) return Status::ok();
  out.clear();
  if (result == Z_OK || result == Z_BUF_ERROR) return Status::error("the gzip data is cut short");
  return Status::error("the gzip data is corrupt" + (reason.empty() ? std::string() : ": " + reason));
}

#else

Status gunzip(std::span<const std::uint8_t>, std::vector<std::uint8_t>& out, std::size_t, std::size_t* ignoredBytes) {
  out.clear();
  if (ignoredBytes != nullptr) *ignoredBytes = 0;
  return Status::error("reading gzip files needs zlib, which this kestrow was built without");
}

#endif
