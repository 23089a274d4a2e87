/*
 * Fills, reads and writes the calculation header of an estimate. setup takes the method and
 * purchase-cost mode from the global settings, or fixed values without them, and stamps the
 * producer identifier kept here. That identifier must therefore be set before the first header is
 * set up.
 */
#include "estimate/estimate_header.h"

#include "estimate/estimate_settings.h"

namespace {
std::uint32_t producer = 0;
}

void set_header_producer_id(std::uint32_t id) { producer = id; }
std::uint32_t header_producer_id() { return producer; }

void Mor_Header_Ex::setup() {
  wersja = 1100;
  wersja_2 = 1100;
  numer_1 = numer_2 = 0;
  kwoty[0] = kwoty[1] = 0;
  bajt_2 = 0;
  slowa[0] = slowa[1] = 0;
  bajt_3 = 0;
  // Nothing sets the multiplicity-in-quantity byte; it starts cleared.
  calc.krotnosc_w_ilosci = 0;
  calc.kz = cfg_ogolne ? cfg_ogolne->kz : KZ_W_CENIE;
  calc.kp_rs_cz = calc.kp_rs_ws = calc.z_rs_cz = calc.z_rs_ws = 0;
  if (cfg_ogolne) {
    const CALC_METHOD_REC& method = calc_record_of(cfg_ogolne->way);
    calc.calculate = method.calculate;
    calc.overheads = method.overheads;
    calc.zysk = method.zysk;
  } else {
    calc.calculate = CDC_FORMULA_I;
    calc.overheads = CDO_POZYCJA;
    calc.zysk = CDZ_SUMA;
  }
  calc.rob_razem = 0;
  calc.flag_a = 0;
  calc.flag_b = 1;
  calc.numer = 0;
  calc.vat_rms = 0;
  calc.narzut_kwotowy = 0;
  calc.producer_id = static_cast<std::int32_t>(producer);
}

// The order of fields must match write: number, the two flags, producer. The flags come back as
// exactly 0 or 1, and the other fields of the block are left untouched.
void Mor_Header_Ex::read(KvBuff& buffer) {
  calc.numer = buffer.get_int(0);
  calc.vat_rms = buffer.get_bool(false) ? 1 : 0;
  calc.narzut_kwotowy = buffer.get_bool(false) ? 1 : 0;
  calc.producer_id = buffer.get_int(static_cast<std::int32_t>(producer));
}

int Mor_Header_Ex::write(KvBuff& buffer) const {
  buffer.put_int(calc.numer);
  buffer.put_byte(calc.vat_rms);
  buffer.put_byte(calc.narzut_kwotowy);
  buffer.put_int(calc.producer_id);
  return static_cast<int>(buffer.length()) + 4;
}
