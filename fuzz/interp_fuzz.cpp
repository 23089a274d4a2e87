// Expression texts come straight from PDF printouts: whatever they hold, the interpreter
// must answer true with a finite value or false with a known error code, and never crash,
// hang or throw.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kv/kvtxlib/kv_interp.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

int resolve(const char* name, double* value, void*) {
  if (name[0] == 'r') return name[1] ? name[1] - '0' : 1;  // r2..r5: the error answers
  *value = 0.5;
  return name[0] == 'v' ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at a NUL byte

  double v = 0;
  bool ok = evaluate_expression(text.c_str(), &v);
  require(check_expression(text.c_str()) == ok);
  if (ok) require(std::isfinite(v));

  KV_simp_intprt_var_list ext;
  require(ext.set("e", 10));
  KV_simp_interpret in(&ext, "{}");
  KV_simp_intprt& en = in.engine();
  require(en.variables().set("a", 2));
  en.init(resolve, nullptr, &ext, "{}");
  double w = 0;
  bool ok2 = in.evaluate(text.c_str(), &w);
  if (ok2) require(std::isfinite(w) && en.last_error().code == 0);
  else require(en.last_error().code >= 1 && en.last_error().code <= 15 && !en.last_error().message().empty());

  KV_simp_intprt collect(nullptr, "[]");
  collect.set_collecting(true);
  double c = 0;
  if (collect.evaluate(text.c_str(), &c)) require(std::isfinite(c));
  require(collect.collected_count() >= 0 && collect.collected_count() <= 10);
  return 0;
}
