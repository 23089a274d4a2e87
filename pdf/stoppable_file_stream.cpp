#include "pdf/stoppable_file_stream.h"

#include <utility>

Stoppable_File_Stream::Stoppable_File_Stream(GooFile* file, Goffset start, bool limited, Goffset length,
                                             Object&& dict, const bool* stop)
    : FileStream(file, start, limited, length, std::move(dict)), file_(file), stop_(stop) {}

BaseStream* Stoppable_File_Stream::copy() {
  // A stream of the file's length from its start ends where the original does.
  return new Stoppable_File_Stream(file_, getStart(), true, length, dict.copy(), stop_);
}

Stream* Stoppable_File_Stream::makeSubStream(Goffset start, bool limited, Goffset length, Object&& dict) {
  return new Stoppable_File_Stream(file_, start, limited, length, std::move(dict), stop_);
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
