#include "pdf/stoppable_file_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <Array.h>
#include <Dict.h>
#include <Parser.h>
#include <XRef.h>

#include "pdf/picture_headers.h"
#include "pdf/picture_file.h"

Stoppable_File_Stream::Stoppable_File_Stream(const Stoppable_File* source, Goffset start, bool limited,
                                             Goffset length, Object&& dict, const bool* stop)
    : FileStream(source->file.get(), start, limited, length, std::move(dict)),
      source_(source),
      stop_(stop),
      start_(start),
      limited_(limited),
      buffer_at_(start),
      read_at_(start) {}

void Stoppable_File_Stream::reset() {
  saved_read_at_ = read_at_;
  saved_ = true;
  read_at_ = buffer_at_ = start_;
  empty_buffer();
}

void Stoppable_File_Stream::close() {
  if (!saved_) return;
  read_at_ = saved_read_at_;
  saved_ = false;
}

void Stoppable_File_Stream::setPos(Goffset pos, int dir) {
  if (dir < 0) {
    // From the end of the file.
    const Goffset size = source_->file->size();
    pos = size - std::min(pos, size);
  }
  read_at_ = buffer_at_ = pos;
  empty_buffer();
}

void Stoppable_File_Stream::moveStart(Goffset delta) {
  FileStream::moveStart(delta);  // its own start, which nothing reads, kept true
  start_ += delta;
  buffer_at_ = start_;
  empty_buffer();
}

// FileStream's buffers: a whole buffer, or what is left to the stream's end.
bool Stoppable_File_Stream::fill() {
  buffer_at_ += end_ - buffer_;
  empty_buffer();
  if (limited_ && buffer_at_ >= start_ + length) return false;
  const Goffset left = limited_ ? start_ + length - buffer_at_ : buffer_bytes;
  const int bytes = source_->read(buffer_, int(std::min<Goffset>(left, buffer_bytes)), read_at_);
  if (bytes < 0) return false;
  read_at_ += bytes;
  end_ = buffer_ + bytes;
  return bytes > 0;
}

BaseStream* Stoppable_File_Stream::copy() {
  // A stream of the file's length from its start ends where the original does.
  return new Stoppable_File_Stream(source_, getStart(), true, length, dict.copy(), stop_);
}

Stream* Stoppable_File_Stream::makeSubStream(Goffset start, bool limited, Goffset length, Object&& dict) {
  if (!measuring_ && dict.isDict() && withholds(start, limited, length, dict.getDict())) length = 0, limited = true;
  return new Stoppable_File_Stream(source_, start, limited, length, std::move(dict), stop_);
}

// In an encrypted document, the object this stream was cut from as the core makes it:
// its stream decrypted with the object's key, then through its filters. The core cuts a
// stream's data from the stream it parsed the object from, which begins at the object's
// "n g obj" (checked against the object it asked for): that header names the key.
// Null when the document is not encrypted or the header does not read as one.
Object Stoppable_File_Stream::decrypted_object() {
  XRef* xref = source_->xref;
  if (!xref || !xref->isEncrypted()) return Object(objNull);
  auto* at_header = new Stoppable_File_Stream(source_, getStart(), false, 0, Object(objNull), stop_);
  at_header->measuring_ = true;  // the stream cut from it is this one again: measured here
  Parser parser(xref, at_header, true);
  const Object number = parser.getObj(), generation = parser.getObj(), keyword = parser.getObj();
  if (!number.isInt() || !generation.isInt() || !keyword.isCmd("obj")) return Object(objNull);
  unsigned char* key = nullptr;
  CryptAlgorithm algorithm = cryptRC4;
  int key_length = 0;
  xref->getEncryptionParameters(&key, &algorithm, &key_length);
  // The core is parsing that object (this stream is being cut from it), and refuses to
  // parse an object twice at once: its mark is lifted for the while, then put back.
  XRefEntry* entry = xref->getEntry(number.getInt(), false);
  const bool parsing = entry && entry->getFlag(XRefEntry::Parsing);
  if (entry) entry->setFlag(XRefEntry::Parsing, false);
  Object made = parser.getObj(false, key, algorithm, key_length, number.getInt(), generation.getInt());
  if (entry) entry->setFlag(XRefEntry::Parsing, parsing);
  return made;
}

namespace {

// What the points of one mesh shading may decode to: a printout's gradient needs a few
// thousand points; Poppler keeps every point it parses (some 150 bytes each) before our
// device sees the mesh, so a small compressed stream of millions of points would cost
// seconds and gigabytes.
constexpr int mesh_max_bytes = 1 << 20;

bool is_mesh_shading(Dict* dict) {
  const Object type = dict->lookup("ShadingType");
  return type.isInt() && type.getInt() >= 4 && type.getInt() <= 7;
}

bool is_picture_codec(const Object& filter) {
  return filter.isName("DCTDecode") || filter.isName("DCT") || filter.isName("JPXDecode") || filter.isName("JBIG2Decode");
}

}  // namespace

// The picture decoders allocate by their own stream's headers as soon as their first byte
// is asked for, and the core's parser asks for them too when a page's content, a form, a
// pattern or a glyph is such a stream: the headers are measured here, before anything
// reads the stream, and what no picture may hold is given no bytes, so that the decoder
// finds nothing to decode. The device measures a picture again against the load's budget.
// A picture decoder on a stream that says it is no picture (a page's content, a form), and
// a decoder behind or before another, get no bytes either: no honest file has them.
bool Stoppable_File_Stream::withholds(Goffset start, bool limited, Goffset length, Dict* dict) {
  // A mesh past its bound is given no points: it paints nothing.
  if (is_mesh_shading(dict)) return !mesh_fits(start, limited, length, dict);
  Object filters = dict->lookup("Filter");
  if (filters.isNull()) filters = dict->lookup("F");
  std::vector<Object> chain;
  if (filters.isName()) chain.push_back(filters.copy());
  for (int i = 0; filters.isArray() && i < filters.arrayGetLength() && i < 16; ++i) chain.push_back(filters.arrayGet(i));
  int codecs = 0, codec_at = -1;
  for (size_t i = 0; i < chain.size(); ++i)
    if (is_picture_codec(chain[i])) {
      ++codecs;
      if (codec_at < 0) codec_at = static_cast<int>(i);
    }
  if (codecs == 0) return false;
  if (codecs > 1 || !dict->lookup("Subtype").isName("Image")) return true;
  if (codec_at + 1 != static_cast<int>(chain.size())) return true;  // a picture decoder is the last filter
  Object parameters = dict->lookup("DecodeParms");
  if (parameters.isNull()) parameters = dict->lookup("DP");
  Stream* encoded = new Stoppable_File_Stream(source_, start, limited, length, Object(objNull), stop_);
  if (codec_at > 0) {
    // The filters before it, the core's own (each takes the stream before it).
    Object before(new Array(static_cast<XRef*>(nullptr)));
    for (int i = 0; i < codec_at; ++i) before.arrayAdd(chain[size_t(i)].copy());
    Object before_parameters(new Array(static_cast<XRef*>(nullptr)));
    for (int i = 0; i < codec_at; ++i)
      before_parameters.arrayAdd(parameters.isArray() && i < parameters.arrayGetLength() ? parameters.arrayGet(i)
                                                                                         : Object(objNull));
    Object filtered(new Dict(static_cast<XRef*>(nullptr)));
    filtered.dictAdd("Filter", std::move(before));
    filtered.dictAdd("DecodeParms", std::move(before_parameters));
    encoded = encoded->addFilters(filtered.getDict());
  }
  std::uint64_t samples = 0;
  const Object& codec = chain[size_t(codec_at)];
  if (codec.isName("JPXDecode")) {
    samples = jpx_decoder_size(encoded).samples;
  } else if (codec.isName("JBIG2Decode")) {
    // The bitmaps of its segments and of the segments it shares (a globals stream is
    // measured once: its own parameters may name it again).
    samples = jbig2_bitmap_bytes(encoded);
    if (!measuring_globals_) {
      measuring_globals_ = true;  // the document's streams are all made by this one
      Object own = parameters.isArray() ? parameters.arrayGet(codec_at) : parameters.copy();
      Object globals = own.isDict() ? own.dictLookup("JBIG2Globals") : Object(objNull);
      if (globals.isStream()) samples = std::max(samples, jbig2_bitmap_bytes(globals.getStream()));
      measuring_globals_ = false;
    }
  } else {
    samples = jpeg_decoder_size(encoded).samples;
  }
  delete encoded;
  return samples > picture_max_bytes;
}

bool Stoppable_File_Stream::mesh_fits(Goffset start, bool limited, Goffset length, Dict* dict) {
  // Decoded up to the bound and no further, as the core will read it: through the
  // stream's own filters, after its decryption.
  Object decrypted = decrypted_object();
  Stream* decoded = decrypted.isStream() ? decrypted.getStream() : nullptr;
  std::unique_ptr<Stream> owned;  // the filters own the stream they read
  if (!decoded) {
    decoded = (new Stoppable_File_Stream(source_, start, limited, length, Object(objNull), stop_))->addFilters(dict);
    owned.reset(decoded);
  }
  decoded->reset();
  std::vector<unsigned char> chunk(65536);
  int total = 0;
  for (int got; total <= mesh_max_bytes && (got = decoded->doGetChars(static_cast<int>(chunk.size()), chunk.data())) > 0;)
    total += got;
  return total <= mesh_max_bytes;
}

VESSARO_NO_COVERAGE int Stoppable_File_Stream::getChars(int count, unsigned char* buffer) {
  int n = 0;
  while (n < count && !*stop_) {
    if (next_ >= end_ && !fill()) break;
    const int bytes = std::min(int(end_ - next_), count - n);
    std::memcpy(buffer + n, next_, static_cast<size_t>(bytes));
    next_ += bytes;
    n += bytes;
  }
  return n;
}

int Stoppable_File::read(char* into, int size, Goffset offset) const {
  if (offset < 0 || size < 0) return -1;
  int got = 0;
  while (got < size) {
    const Goffset at = offset + got;
    const Block* block = block_at(at - at % block_bytes);
    if (!block) return got > 0 ? got : -1;
    const Goffset within = at - block->at;
    if (within >= block->size) break;  // the file's end
    const int bytes = int(std::min<Goffset>(block->size - within, size - got));
    std::memcpy(into + got, block->bytes.get() + within, static_cast<size_t>(bytes));
    got += bytes;
  }
  return got;
}

const Stoppable_File::Block* Stoppable_File::block_at(Goffset at) const {
  ++reads_;
  Block* oldest = &blocks_[0];
  for (Block& block : blocks_) {
    if (block.at == at) {
      block.used = reads_;
      return &block;
    }
    if (block.used < oldest->used) oldest = &block;
  }
  if (!oldest->bytes) oldest->bytes = std::make_unique_for_overwrite<char[]>(block_bytes);
  oldest->at = -1;
  const int size = file->read(oldest->bytes.get(), block_bytes, at);
  if (size < 0) return nullptr;
  oldest->at = at;
  oldest->size = size;
  oldest->used = reads_;
  return oldest;
}

BaseStream* Stoppable_File::open(const std::string& utf8_path, const bool* stop) {
  file = GooFile::open(utf8_path);
  if (!file) return nullptr;
  return new Stoppable_File_Stream(this, 0, false, file->size(), Object(objNull), stop);
}
