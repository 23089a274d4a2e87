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

// The core's lexer and decoders take the file one byte at a time through getChar: in a
// fuzz build, the coverage probes on these few buffer compares cost more than the
// reading itself and find nothing, so they are left out of them (clang only).
#if defined(__clang__)
#define VESSARO_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define VESSARO_NO_COVERAGE
#endif

class XRef;
struct Stoppable_File;

class Stoppable_File_Stream : public FileStream {
public:
  // source and stop are not owned and must outlive the stream and its sub-streams.
  Stoppable_File_Stream(const Stoppable_File* source, Goffset start, bool limited, Goffset length, Object&& dict,
                        const bool* stop);

  BaseStream* copy() override;
  Stream* makeSubStream(Goffset start, bool limited, Goffset length, Object&& dict) override;
  VESSARO_NO_COVERAGE int getChar() override { return *stop_ ? EOF : FileStream::getChar(); }
  VESSARO_NO_COVERAGE int lookChar() override { return *stop_ ? EOF : FileStream::lookChar(); }
  VESSARO_NO_COVERAGE int getUnfilteredChar() override { return getChar(); }

private:
  bool withholds(Goffset start, bool limited, Goffset length, Dict* dict);
  bool mesh_fits(Goffset start, bool limited, Goffset length, Dict* dict);
  Object decrypted_object();
  bool hasGetChars() override { return true; }
  VESSARO_NO_COVERAGE int getChars(int count, unsigned char* buffer) override;

  const Stoppable_File* source_;
  const bool* stop_;
  bool measuring_globals_ = false;  // withholds() is reading a JBIG2 globals stream
  bool measuring_ = false;          // made to measure: what is cut from it is not measured again
};

// The file opened for a Stoppable_File_Stream; the file outlives the document read from it.
struct Stoppable_File {
  std::unique_ptr<GooFile> file;
  // The document's cross-reference table once it is read: its key decrypts what is
  // measured before the core reads it. Not owned.
  XRef* xref = nullptr;
  // A base stream over the whole file for PDFDoc (which takes it); nullptr when the file
  // does not open.
  BaseStream* open(const std::string& utf8_path, const bool* stop);
};
