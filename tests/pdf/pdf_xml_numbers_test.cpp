// The numbers of the text-layout XML: our own formatter must write exactly the digits of
// std::to_chars (and so of printf's "%.4f") for every value the file can hold, above all
// at the rounding edges, or the file would change; and the value it tells a reader in the
// same process must be, bit for bit, what the reader parses from those digits, or the
// tree built from the told values would not be the file's.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kv/kvtxlib/xml_tree.h"
#include "pdf/pdf_xml_out.h"

namespace {

std::string expected_of(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  return std::string(buf, res.ptr);
}

std::string ours(double v) {
  char buf[32];
  return std::string(buf, format_fixed4(v, buf));
}

// Counts and reports the first few values that differ, in text or in the value read back.
void expect_same(const std::vector<double>& values, const char* what) {
  int wrong = 0;
  for (double v : values) {
    const std::string text = ours(v);
    double read = std::nan("");
    const bool scanned = xml_scan_double(text.c_str(), &read);
    const bool same_value =
        scanned && std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(fixed4_value(v));
    if (text == expected_of(v) && same_value) continue;
    if (++wrong <= 5)
      ADD_FAILURE() << what << ": " << std::hexfloat << v << " gives " << text << " (read back " << read << ", told "
                    << fixed4_value(v) << "), not " << expected_of(v);
  }
  EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

TEST(Pdf2XmlNumbers, EdgesAndTiesAreThoseOfPrintf) {
  const double max = pdf2xml_max_number;
  std::vector<double> values = {0.0,
                                -0.0,
                                1e-300,
                                -1e-300,
                                4.9e-324,
                                -4.9e-324,
                                2.2250738585072014e-308,
                                0.00005,
                                -0.00005,
                                0.00004999999,
                                0.99995,
                                9.99995,
                                0.5,
                                1.5,
                                2.5,
                                max,
                                -max,
                                std::nextafter(max, 0.0),
                                std::nextafter(-max, 0.0),
                                1e6,
                                123.456,
                                841.88999,
                                595.2756,
                                1e7 - 0.123456,
                                9999999.99995,
                                0.0001,
                                0.00015,
                                0.00025};
  // Exact ties: a/32 x 10^4 = a x 312.5 ends in .5 for every odd a, so each rounds to
  // the even neighbour; and the doubles on either side of each tie.
  for (std::int64_t a = -3200; a <= 3200; ++a) {
    const double tie = static_cast<double>(a) / 32.0;
    values.insert(values.end(), {tie, std::nextafter(tie, -1e9), std::nextafter(tie, 1e9)});
  }
  for (std::int64_t a = static_cast<std::int64_t>(max) * 32 - 640; a <= static_cast<std::int64_t>(max) * 32; a += 1) {
    const double tie = static_cast<double>(a) / 32.0;
    values.insert(values.end(), {tie, -tie, std::nextafter(tie, 0.0)});
  }
  // Decimal halves k/10^4 + 0.00005 as the nearest doubles, which lie just above or
  // below the half, and their neighbours.
  for (int k = -20000; k <= 20000; ++k) {
    const double near_half = (k + 0.5) / 10000.0;
    values.insert(values.end(), {near_half, std::nextafter(near_half, -1.0), std::nextafter(near_half, 1.0)});
    const double big = 5000000.0 + (k + 0.5) / 10000.0;
    values.insert(values.end(), {big, std::nextafter(big, 0.0), std::nextafter(big, 1e8)});
  }
  expect_same(values, "edges");
}

TEST(Pdf2XmlNumbers, WideRandomTableIsThatOfPrintf) {
  std::mt19937_64 random(51);
  std::vector<double> values;
  // Uniform over the whole range, over every scale of it, random bit patterns within
  // it, and floats (the page objects' boxes are floats).
  std::uniform_real_distribution<double> whole(-pdf2xml_max_number, pdf2xml_max_number);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> scale(-12, 6);
  for (int i = 0; i < 50000; ++i) {
    values.push_back(whole(random));
    values.push_back(unit(random) * std::pow(10.0, scale(random)));
    const double bits = std::bit_cast<double>(random());
    if (std::isfinite(bits) && std::fabs(bits) <= pdf2xml_max_number) values.push_back(bits);
    const float f = static_cast<float>(unit(random) * std::pow(10.0, scale(random) % 5 + 2));
    values.push_back(f);
    // A float of a page position: a multiple of 1/1024 or finer.
    values.push_back(static_cast<float>(std::ldexp(static_cast<double>(random() % 1000000), -(int(random() % 12)))));
  }
  expect_same(values, "random");
  // And printf itself, on a share of them (the tests run in the C locale).
  for (size_t i = 0; i < values.size(); i += 97) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", values[i]);
    ASSERT_EQ(ours(values[i]), buf) << std::hexfloat << values[i];
  }
}

TEST(Pdf2XmlNumbers, TheWriterClampsAndZeroesWhatTheFileCannotHold) {
  const struct {
    double v;
    const char* out;
  } numbers[] = {{NAN, "0.0000"},          {INFINITY, "0.0000"},       {-INFINITY, "0.0000"},
                 {1e300, "10000000.0000"}, {-1e300, "-10000000.0000"}, {-0.0, "-0.0000"},
                 {-0.00004, "-0.0000"},    {0.03125, "0.0312"},        {0.09375, "0.0938"}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.v);
    Pdf_Xml_Out out(nullptr);
    out.number(n.v);
    EXPECT_EQ(out.bytes(), n.out);
  }
}
