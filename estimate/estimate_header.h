#pragma once
// The header record of an estimate or chapter, with the calculation block from which
// the exchange writer takes the calculation method, the purchase-cost mode and the
// increase flags; and the two who-and-when records of an estimate-level node.
#include <cstdint>

#include "kv/kvtxlib/kv_buff.h"
#include "kv/kvtxlib/kv_str.h"

#pragma pack(push, 1)
struct CALC_BLOCK {
  std::uint8_t krotnosc_w_ilosci = 0;  // [0] multiplicity in quantity; always 0 in this program
  std::uint8_t kz = 0;                 // [1] purchase-cost mode, KZ_type
  std::uint8_t kp_rs_cz = 0;           // [2]..[5] increase flags
  std::uint8_t kp_rs_ws = 0;
  std::uint8_t z_rs_cz = 0;
  std::uint8_t z_rs_ws = 0;
  std::uint8_t calculate = 1;          // [6] CDC_TYPE; 2 is the public-procurement method
  std::uint8_t overheads = 1;          // [7] CDO_TYPE
  std::uint8_t zysk = 0;               // [8] CDZ_TYPE
  std::uint8_t rob_razem = 0;          // [9] labour priced as a total
  std::uint8_t flag_a = 0;             // not read in this program
  std::uint8_t flag_b = 1;             // not read in this program
  std::int32_t numer = 0;              // not read in this program
  std::uint8_t vat_rms = 0;            // VAT per labour, materials, equipment
  std::uint8_t narzut_kwotowy = 0;     // amount overheads
  std::int32_t producer_id = 0;        // the producing program's identifier
};
#pragma pack(pop)
static_assert(sizeof(CALC_BLOCK) == 22);

// The producing program's identifier that new headers carry; the start-up routine
// sets it once (0 until then).
void set_header_producer_id(std::uint32_t id);
std::uint32_t header_producer_id();

class Mor_Header_Base {
public:
  virtual ~Mor_Header_Base() = default;
  virtual void read(KvBuff& buffer) = 0;
  virtual int write(KvBuff& buffer) const = 0;
};

class Mor_Header_Ex : public Mor_Header_Base {
public:
  Mor_Header_Ex() = default;
  // Version words 1100, counters 0, the calculation block from the global settings
  // (their kz and way; 0 and 1, 1, 0 without them).
  void setup();
  // The block's number, VAT byte, amount-overheads byte and producer identifier.
  void read(KvBuff& buffer) override;
  int write(KvBuff& buffer) const override;

  std::uint8_t bajt = 0;
  std::int16_t wersja = 0;
  std::int16_t wersja_2 = 0;
  std::int32_t numer_1 = 0;
  std::int32_t numer_2 = 0;
  double kwoty[2] = {};
  std::uint8_t bajt_2 = 0;
  std::uint16_t slowa[2] = {};
  std::uint8_t bajt_3 = 0;
  CALC_BLOCK calc;
};

// Who and when (two per estimate-level node); nothing in this program reads them.
struct Kto_Kiedy {
  KvStr teksty[2];
  std::uint16_t liczby[4] = {};
  std::uint8_t bajty[2] = {};
  std::int32_t numer = 0;
  std::uint8_t bajty_2[2] = {};
  KvStr dalsze[7];
};
