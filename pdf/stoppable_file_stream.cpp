#include "pdf/stoppable_file_stream.h"

#include <utility>

#include <Dict.h>

#include "pdf/picture_headers.h"
#include "pdf/picture_file.h"

Stoppable_File_Stream::Stoppable_File_Stream(GooFile* file, Goffset start, bool limited, Goffset length,
                                             Object&& dict, const bool* stop)
    : FileStream(file, start, limited, length, std::move(dict)), file_(file), stop_(stop) {}

BaseStream* Stoppable_File_Stream::copy() {
  // A stream of the file's length from its start ends where the original does.
  return new Stoppable_File_Stream(file_, getStart(), true, length, dict.copy(), stop_);
}

Stream* Stoppable_File_Stream::makeSubStream(Goffset start, bool limited, Goffset length, Object&& dict) {
  // A JPEG 2000 picture is decoded whole as soon as the core asks for its colours, before
  // any of ours sees it; OpenJPEG allocates what its codestream says. One that says more
  // than a picture may hold is given no bytes: the decoder then finds nothing to decode,
  // and the device leaves the picture out.
  if (dict.isDict() && withholds_picture(start, limited, length, dict.getDict())) length = 0, limited = true;
  return new Stoppable_File_Stream(file_, start, limited, length, std::move(dict), stop_);
}

bool Stoppable_File_Stream::withholds_picture(Goffset start, bool limited, Goffset length, Dict* dict) {
  int filters_before = 0;
  if (!picture_filtered_by(dict, "JPXDecode", filters_before) || filters_before > 1) return false;
  Stream* encoded = new Stoppable_File_Stream(file_, start, limited, length, Object(objNull), stop_);
  if (filters_before == 1) {
    Object filters = dict->lookup("Filter");
    if (filters.isNull()) filters = dict->lookup("F");
    Object first = filters.arrayGet(0);
    if (!first.isName("FlateDecode") && !first.isName("Fl")) {
      delete encoded;
      return false;  // another filter first: left to the decoder
    }
    // The core's own filter (it takes the file's stream), as the picture's stream has it.
    Object flate(new Dict(static_cast<XRef*>(nullptr)));
    flate.dictAdd("Filter", Object(objName, "FlateDecode"));
    encoded = encoded->addFilters(flate.getDict());
  }
  const Decoder_Size size = jpx_decoder_size(encoded);
  delete encoded;
  return size.samples > picture_max_bytes;
}

int Stoppable_File_Stream::getChars(int count, unsigned char* buffer) {
  int n = 0;
  while (n < count && !*stop_) {
    const int c = FileStream::getChar();
    if (c == EOF) break;
    buffer[n++] = static_cast<unsigned char>(c);
  }
  return n;
}

BaseStream* Stoppable_File::open(const std::string& utf8_path, const bool* stop) {
  file = GooFile::open(utf8_path);
  if (!file) return nullptr;
  return new Stoppable_File_Stream(file.get(), 0, false, file->size(), Object(objNull), stop);
}
