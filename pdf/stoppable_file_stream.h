#pragma once
// The PDF file as Poppler reads it, with a switch that ends it. Poppler's parser calls
// nothing of ours while it reads operands without an operator, so the only way to stop
// a page of 200 MB of numbers is to let its content stream run dry: once the flag is
// set, every stream of the document (and every stream made from one) reads as ended.
// Only pdf/ includes this header (it brings Poppler's).
#include <cstdint>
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


// Reads as Poppler's FileStream does, buffer for buffer (the same positions, the same
// bytes at each), but its buffers are filled from the blocks of the file that
// Stoppable_File keeps: the core makes a stream for every object it fetches, and a
// FileStream fills each 256-byte buffer with a system call of its own, some 16,000 of
// them for a bill of 200 pages, most over bytes read just before.
class Stoppable_File_Stream : public FileStream {
public:
  // source and stop are not owned and must outlive the stream and its sub-streams.
  Stoppable_File_Stream(const Stoppable_File* source, Goffset start, bool limited, Goffset length, Object&& dict,
                        const bool* stop);

  BaseStream* copy() override;
  Stream* makeSubStream(Goffset start, bool limited, Goffset length, Object&& dict) override;
  void reset() override;
  void close() override;
  VESSARO_NO_COVERAGE int getChar() override {
    return *stop_ || (next_ >= end_ && !fill()) ? EOF : static_cast<unsigned char>(*next_++);
  }
  VESSARO_NO_COVERAGE int lookChar() override {
    return *stop_ || (next_ >= end_ && !fill()) ? EOF : static_cast<unsigned char>(*next_);
  }
  Goffset getPos() override { return buffer_at_ + (next_ - buffer_); }
  void setPos(Goffset pos, int dir = 0) override;
  Goffset getStart() override { return start_; }
  void moveStart(Goffset delta) override;
  VESSARO_NO_COVERAGE int getUnfilteredChar() override { return getChar(); }
  void unfilteredReset() override { reset(); }

private:
  static constexpr int buffer_bytes = 256;

  bool withholds(Goffset start, bool limited, Goffset length, Dict* dict);
  bool mesh_fits(Goffset start, bool limited, Goffset length, Dict* dict);
  Object decrypted_object();
  // The next buffer (false at the end, or where the file fails).
  bool fill();
  void empty_buffer() { next_ = end_ = buffer_; }
  bool hasGetChars() override { return true; }
  VESSARO_NO_COVERAGE int getChars(int count, unsigned char* buffer) override;

  const Stoppable_File* source_;
  const bool* stop_;
  Goffset start_;
  bool limited_;
  // [buffer_, end_) holds the stream's bytes from buffer_at_ on, next_ the next of them.
  // As in FileStream, where the bytes are told to be (buffer_at_) and where the next
  // buffer is read from (read_at_) are apart: reset() and close() move only the latter.
  char buffer_[buffer_bytes];
  const char* next_ = buffer_;
  const char* end_ = buffer_;
  Goffset buffer_at_;
  Goffset read_at_;
  Goffset saved_read_at_ = 0;
  bool saved_ = false;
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
  // Up to size bytes of the file from offset into, as GooFile::read gives them (fewer at
  // the file's end, -1 where the file fails), from the last few blocks of the file read.
  int read(char* into, int size, Goffset offset) const;

private:
  static constexpr int block_bytes = 64 * 1024;
  static constexpr int blocks_kept = 4;
  struct Block {
    Goffset at = -1;  // none yet
    int size = 0;     // fewer than block_bytes at the file's end
    std::unique_ptr<char[]> bytes;
    std::uint64_t used = 0;  // when last read: the least recent is read over first
  };
  // The block at (a multiple of block_bytes), read when it is not kept; nullptr where
  // the file fails.
  const Block* block_at(Goffset at) const;

  mutable Block blocks_[blocks_kept];
  mutable std::uint64_t reads_ = 0;
};
