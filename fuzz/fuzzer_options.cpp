// The sanitizers' settings of the libFuzzer programs (not of the corpus replays, which
// run with the defaults of their build). An input is one short run that allocates and
// frees a great deal: AddressSanitizer's defaults fill the first 4 KiB of every new
// block, keep 256 MiB of freed memory out of use (so that fresh blocks keep coming from
// new pages, each a page fault), and record 30 frames of every allocation. For a fuzz
// run a freed block is still caught when it is used within the next 16 MiB of frees,
// reports keep 8 frames of where a block came from, and blocks are not filled.
// ASAN_OPTIONS given to a run still takes precedence.
extern "C" const char* __asan_default_options() {
  return "max_malloc_fill_size=0:quarantine_size_mb=16:malloc_context_size=8";
}
