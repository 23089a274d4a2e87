/*
 * Releases the owned rate entries and builds the one list on first use.
 */
#include "kv/kvtxlib/kv_kursy_walut.h"

namespace NBP {

Kursy_Walut::~Kursy_Walut() {
  for (uint32_t i = 0; i < waluty.count(); ++i) delete *waluty[i];
  waluty.free();
}

Kursy_Walut& kursy_walut() {
  static Kursy_Walut list;
  return list;
}

}  // namespace NBP
