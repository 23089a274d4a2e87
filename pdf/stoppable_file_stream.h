#pragma once
// The PDF file as Poppler reads it, with a switch that ends it. Poppler's parser calls
// nothing of ours while it reads operands without an operator, so the only way to stop
// a page of 200 MB of numbers is to let its content stream run dry: once the flag is
// set, every stream of the document (and every stream made from one) reads as ended.
// Only pdf/ includes this header (it brings Poppler's).
#include <memory>
#include <string>

#include <Object.h>
#include <Stream.h>
#include <goo/gfile.h>

class Stoppable_File_Stream : public FileStream {
public:
  // file and stop are not owned and must outlive the stream and its sub-streams.
  Stoppable_File_Stream(GooFile* file, Goffset start, bool limited, Goffset length, Object&& dict,
                        const bool* stop);

  BaseStream* copy() override;
  Stream* makeSubStream(Goffset start, bool limited, Goffset length, Object&& dict) override;
  int getChar() override { return *stop_ ? EOF : FileStream::getChar(); }
  int lookChar() override { return *stop_ ? EOF : FileStream::lookChar(); }
  int getUnfilteredChar() override { return getChar(); }

private:
  bool withholds(Goffset start, bool limited, Goffset length, Dict* dict);
  bool mesh_fits(Goffset start, bool limited, Goffset length, Dict* dict);
  bool hasGetChars() override { return true; }
  int getChars(int count, unsigned char* buffer) override;

  GooFile* file_;
  const bool* stop_;
  bool measuring_globals_ = false;  // withholds() is reading a JBIG2 globals stream
};

// The file opened for a Stoppable_File_Stream; the file outlives the document read from it.
struct Stoppable_File {
  std::unique_ptr<GooFile> file;
  // A base stream over the whole file for PDFDoc (which takes it); nullptr when the file
  // does not open.
  BaseStream* open(const std::string& utf8_path, const bool* stop);
};
