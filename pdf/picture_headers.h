#pragma once
// What a picture's decoder will allocate, read from the headers of its encoded stream
// rather than from the picture's dictionary, which may say anything else: libjpeg keeps
// a progressive JPEG's whole frame in memory, OpenJPEG a JPEG 2000 codestream's whole
// image, each by the sizes of their own headers. Only pdf/ includes this header (it
// brings Poppler's).
#include <cstdint>

class Stream;

struct Decoder_Size {
  std::uint64_t samples = 0;  // held in memory at once, one per component and pixel
  std::uint64_t pixels = 0;   // of the frame or image the decoder works through
};

// A JPEG stream's (encoded bytes, read from their start): the whole frame for a
// progressive one or one whose first scan holds fewer components than the frame; zero
// for a sequential interleaved one, which is decoded a row of blocks at a time.
// samples is UINT64_MAX when no frame header is found within the bound.
Decoder_Size jpeg_decoder_size(Stream* encoded);

// A JPEG 2000 stream's (a codestream, or a JP2 file holding one): every component of the
// image its size marker gives. samples is UINT64_MAX when no size marker is found within
// the bound.
Decoder_Size jpx_decoder_size(Stream* encoded);

// A JBIG2 stream's (its segments, read from their start): the largest bitmap the decoder
// allocates, the page its page information gives (grown by stripes and regions when
// striped) and each region, in bytes. UINT64_MAX when the headers cannot be walked
// within the bound.
std::uint64_t jbig2_bitmap_bytes(Stream* segments);
