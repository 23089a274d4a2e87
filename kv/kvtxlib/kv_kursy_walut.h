#pragma once
// The exchange-rate list of the national bank. This system never fills it; it exists
// empty from start-up so that the estimate settings can refer to it.
#include "kv/kvtxlib/dptr_vct.h"
#include "kv/kvtxlib/kv_str.h"

namespace NBP {

struct Waluta {
  KvStr kod;       // currency code
  KvStr nazwa;     // currency name
  double kurs = 0; // rate
};

class Kursy_Walut {
public:
  Kursy_Walut() = default;
  ~Kursy_Walut();  // deletes every entry, then frees the vector
  Kursy_Walut(const Kursy_Walut&) = delete;
  Kursy_Walut& operator=(const Kursy_Walut&) = delete;

  Dptr_vct<Waluta*> waluty{1};  // owned entries
  double data = 0.0;            // date of the table
  unsigned char flaga = 0;
};

// The one list of the process.
Kursy_Walut& kursy_walut();

}  // namespace NBP
