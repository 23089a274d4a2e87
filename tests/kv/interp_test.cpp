/*
 * Feeds arithmetic texts to the expression evaluator and checks the result or the error. Tables of
 * cases go through run(), which tries each text by the free functions and by an interpreter
 * object, whose engine keeps the code, argument and value of the last error. The remaining tests
 * call the interpreter directly for what a table cannot show: what is left in the output after a
 * failure, the wording of messages, names looked up in lists or by a callback, and a callback that
 * throws.
 */
#include "kv/kvtxlib/kv_interp.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include "platform/win/codepage.h"

namespace {

struct Case {
  const char* text;
  bool ok;
  double value;       // when ok
  int code;           // engine's error code when not ok
  const char* arg;    // error argument, nullptr: not checked
};

// Runs every text by all three entry points, which must agree on success or failure. The error
// details are read from the interpreter, as the free functions return no more than a bool.
void run(const Case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
    // A starting value that no case expects, so a success that forgets to store its result fails
    // the comparison.
    double v = -12345;
    EXPECT_EQ(evaluate_expression(c.text, &v), c.ok);
    EXPECT_EQ(check_expression(c.text), c.ok);
    KV_simp_interpret in(nullptr, "{}");
    double w = 0;
    EXPECT_EQ(in.evaluate(c.text, &w), c.ok);
    const KV_interp_error& e = in.engine().last_error();
    if (c.ok) {
      // The tolerance grows with the expected value but does not sink below 1e-9, so it is
      // relative for large results and absolute for small ones, zero included.
      EXPECT_NEAR(v, c.value, 1e-9 * std::max(1.0, std::fabs(c.value)));
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_EQ(e.code, 0);
    } else {
      EXPECT_EQ(e.code, c.code) << e.message();
      if (c.arg) {
        EXPECT_EQ(e.arg, c.arg);
      }
    }
  }
}

TEST(Interp, EmptyBlankAndCommentTextsAreZero) {
  const Case cases[] = {
      {"", true, 0, 0, nullptr},
      {"   \t ", true, 0, 0, nullptr},
      {"{note}", true, 0, 0, nullptr},
      {" {a} {b} ", true, 0, 0, nullptr},
      {"{never closed", true, 0, 0, nullptr},
      {"2{times}*{three}3", true, 6, 0, nullptr},
  };
  run(cases, std::size(cases));
  // A null text counts as an empty one: it succeeds, and zero is stored over the -1.
  double v = -1;
  EXPECT_TRUE(evaluate_expression(nullptr, &v));
  EXPECT_EQ(v, 0);
}

TEST(Interp, PolishNumberNotation) {
  // A comma and a dot are both decimal points, and a number has to begin with a digit: "7," is
  // fine while ",5" fails. Code 1 goes with a number that breaks off or runs on wrongly, code 12
  // with one that cannot be read as a value.
  const Case cases[] = {
      {"1 234,5", true, 1234.5, 0, nullptr},
      {"2,5*2", true, 5, 0, nullptr},
      {"1.5e3", true, 1500, 0, nullptr},
      {"1,5E+2", true, 150, 0, nullptr},
      {"25e-1", true, 2.5, 0, nullptr},
      {"3 4", true, 34, 0, nullptr},      // blanks between digits group them
      {"1 000 000,25", true, 1000000.25, 0, nullptr},
      {"7,", true, 7, 0, nullptr},
      {"1e-400", true, 0, 0, nullptr},    // below the smallest double: zero
      {"2e", false, 0, 1, nullptr},
      {"2e+", false, 0, 1, nullptr},
      {"2ex", false, 0, 1, nullptr},
      {"2,5,1", false, 0, 1, nullptr},    // two decimal points
      {",5", false, 0, 12, ",5"},
      {".25*4", false, 0, 12, ".25"},
      {"2 x 3", false, 0, 1, nullptr},    // x is a name, not a group
      {"1e999", false, 0, 12, "1e999"},   // beyond double
  };
  run(cases, std::size(cases));
}

// A plain number reads to the very double from_chars reads for it, on both sides of the
// 15 digits up to which it is made from its digits and a power of ten.
TEST(Interp, PlainNumbersReadExactlyAsFromChars) {
  // 9007199254740993 is 2^53 + 1, which no double can hold, so the reading has to round just as
  // from_chars does. The long fractions with many zeros test small powers of ten.
  const char* const texts[] = {
      "0",       "7",        "0,1",    "0.3",     "2,675",    "1,005",      "0,0123",   "000,70",
      "123456789012345",     "1234567890123456",  "9007199254740993",       "99999999999999,9",
      "0,000000000000000000001",  "0,0000000000000000000001", "4,35",   "1,1",  "0,000001234567890123",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string dotted = text;
    // from_chars knows no decimal comma and would stop at it, so the comparison text gets a dot.
    for (char& c : dotted)
      if (c == ',') c = '.';
    double expected = 0;
    std::from_chars(dotted.data(), dotted.data() + dotted.size(), expected);
    double v = -1;
    ASSERT_TRUE(evaluate_expression(text, &v));
    // Comparing the bits lets no difference pass, not even the sign of a zero.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(expected));
  }
}

TEST(Interp, OperatorsBracketsAndPowers) {
  // Powers group from the right, so 2^3^2 is 2^9 = 512, while subtraction and division group from
  // the left: 10-4-3 is 3 and 12/4/3 is 1.
  const Case cases[] = {
      {"2+3*4", true, 14, 0, nullptr},
      {"2^3^2", true, 512, 0, nullptr},
      {"(2+3)*4", true, 20, 0, nullptr},
      {"10-4-3", true, 3, 0, nullptr},
      {"12/4/3", true, 1, 0, nullptr},
      {"2^-2", true, 0.25, 0, nullptr},
      {"(2+3", false, 0, 5, nullptr},
      {"sqrt(4", false, 0, 5, nullptr},
      {"10/0", false, 0, 7, nullptr},
      {"10/(5-5)", false, 0, 7, nullptr},
      {"10/-0", false, 0, 7, nullptr},
  };
  run(cases, std::size(cases));
}

TEST(Interp, Functions) {
  // Angles are in degrees: sin(30) is 0.5. A function needs its brackets, and a name written with
  // a capital is an unknown name, code 6, not a function.
  const Case cases[] = {
      {"sin(30)", true, 0.5, 0, nullptr},
      {"cos(60)", true, 0.5, 0, nullptr},
      {"tan(45)", true, 1, 0, nullptr},
      {"ctan(45)", true, 1, 0, nullptr},
      {"sqrt(16)+1", true, 5, 0, nullptr},
      {"-sin(30)", true, -0.5, 0, nullptr},
      {"sqrt(-4)", false, 0, 8, "sqrt"},
      {"sqrt 4", false, 0, 4, "sqrt"},
      {"sin()", false, 0, 1, nullptr},
      {"Sin(30)", false, 0, 6, "Sin"},    // function names are case-sensitive
  };
  run(cases, std::size(cases));
  KV_simp_interpret in(nullptr, "{}");
  // The result pointer may be null when just the error matters. The engine keeps the offending
  // argument, here -4, for the message.
  EXPECT_FALSE(in.evaluate("sqrt(-4)", nullptr));
  EXPECT_EQ(in.engine().last_error().value, -4);
}

TEST(Interp, PercentRule) {
  // A percent is allowed as a factor of a product, on either side: 2*50%*3 is 2 * 0.5 * 3 = 3.
  // Alone, as a divisor or in a sum it is a syntax error.
  const Case cases[] = {
      {"50%*200", true, 100, 0, nullptr},
      {"200*50%", true, 100, 0, nullptr},
      {"200*50%+1", true, 101, 0, nullptr},
      {"2*50%*3", true, 3, 0, nullptr},
      {"50%", false, 0, 1, nullptr},
      {"200/50%", false, 0, 1, nullptr},
      {"50%+1", false, 0, 1, nullptr},
  };
  run(cases, std::size(cases));
}

TEST(Interp, Signs) {
  const Case cases[] = {
      {"--5", false, 0, 1, nullptr},
      {"-(-5)", true, 5, 0, nullptr},
      {"+5", true, 5, 0, nullptr},
      {"-2^2", true, 4, 0, nullptr},      // the sign binds to the number
      {"-(2)^2", true, -4, 0, nullptr},   // and to the whole power after a bracket
      {"3*-2", true, -6, 0, nullptr},
      {"-*2", false, 0, 1, nullptr},
  };
  run(cases, std::size(cases));
  for (const char* zero : {"-0", "0*-5", "-(0)"}) {
    SCOPED_TRACE(zero);
    double v = 1;
    EXPECT_TRUE(evaluate_expression(zero, &v));
    EXPECT_EQ(v, 0);
    // A negative zero equals zero in the check above, so the sign is tested by itself; it would
    // otherwise show up as "-0" in printed results.
    EXPECT_FALSE(std::signbit(v));
  }
}

TEST(Interp, NamesAreUndefined) {
  // Brackets with an index, underscores and colons belong to a name, and the error argument gives
  // the whole of it.
  const Case cases[] = {
      {"x+1", false, 0, 6, "x"},
      {"poz[3]*2", false, 0, 6, "poz[3]"},
      {"a_b:c", false, 0, 6, "a_b:c"},
  };
  run(cases, std::size(cases));
  KV_simp_interpret in(nullptr, "{}");
  EXPECT_FALSE(in.evaluate(std::string(300, 'n').c_str(), nullptr));
  EXPECT_EQ(in.engine().last_error().arg, std::string(100, 'n'));  // a name keeps 100 characters
}

TEST(Interp, NonFiniteResultsFail) {
  // A 1 with 400 zeros is beyond double. As a number in the text it fails with code 12, while a
  // product or sum that grows too large fails with code 9, and a power or function with code 8.
  const std::string huge = "1" + std::string(400, '0');
  const Case cases[] = {
      {"ctan(0)", false, 0, 8, "ctan"},
      {"1e308*10", false, 0, 9, nullptr},
      {"1e308+1e308", false, 0, 9, nullptr},
      {"-1e308-1e308", false, 0, 9, nullptr},
      {"1/1e-310", false, 0, 9, nullptr},
      {"10^400", false, 0, 8, "pow"},
      {"0^-1", false, 0, 8, "pow"},
      {"(-8)^0,5", false, 0, 8, "pow"},
      {huge.c_str(), false, 0, 12, nullptr},
  };
  run(cases, std::size(cases));
}

TEST(Interp, MalformedInputFails) {
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  // Powers group from the right, so a long chain nests as deeply as brackets do and needs the same
  // limit.
  const std::string powers = [] {
    std::string s = "1";
    for (int i = 0; i < 5000; ++i) s += "^1";
    return s;
  }();
  // Fifty levels must still work, so the depth limit cannot be lowered to that number.
  const std::string fine = std::string(50, '(') + "2" + std::string(50, ')') + "^2";
  const Case cases[] = {
      {"2 $ 3", false, 0, 2, "$"},
      {"ą"_cp, false, 0, 2, "ą"_cp},     // a Polish letter is no name
      {"(", false, 0, 1, nullptr},
      {")", false, 0, 1, nullptr},
      {"2+", false, 0, 1, nullptr},
      {"2=3", false, 0, 1, nullptr},
      {"2;3", false, 0, 1, nullptr},
      {"2 3+", false, 0, 1, nullptr},
      {deep.c_str(), false, 0, 1, nullptr},    // refused, not a stack overflow
      {powers.c_str(), false, 0, 1, nullptr},
      {fine.c_str(), true, 4, 0, nullptr},
  };
  run(cases, std::size(cases));
}

// After an error at the end of the text the value read so far is stored all the same: "2 x"
// returns false but leaves 2. Callers must go by the return value, not by whether the number
// changed.
TEST(Interp, TrailingErrorKeepsLeadingValueOtherErrorsKeepOut) {
  double v = -1;
  EXPECT_FALSE(evaluate_expression("2 x", &v));
  EXPECT_EQ(v, 2);
  v = -1;
  EXPECT_FALSE(evaluate_expression("10/0", &v));
  EXPECT_EQ(v, -1);
  v = -1;
  EXPECT_FALSE(evaluate_expression("ctan(0)", &v));
  EXPECT_EQ(v, -1);
  // The second overload takes the result by reference instead of by pointer.
  double by_ref = 0;
  EXPECT_TRUE(evaluate_expression("1 234,5", by_ref));
  EXPECT_EQ(by_ref, 1234.5);
}

TEST(Interp, ErrorMessagesAreWindows1250) {
  struct Row {
    int code;
    const char* arg;
    double value;
    const char* want;
  };
  // The message for code 8 puts the value in the brackets with six decimals, -4.000000, while code
  // 4 leaves them empty. Code 0 gives no text even when an argument is set.
  const Row rows[] = {
      {1, "", 1, "Błąd syntaktyczny"_cp},
      {2, "$", 1, "Nieznany operator arytmetyczny: $"},
      {4, "sqrt", 1, "Niepoprawny zapis funkcji: sqrt()"},
      {8, "sqrt", -4, "Błędny argument funkcji: sqrt(-4.000000)"_cp},
      {9, "", 1, "Nieznany błąd w wyrażeniu"_cp},
      {12, ",5", 1, "Niewłaściwy zapis liczby: ,5"_cp},
      {14, "poz[2]", 1, "Odwołanie do nieaktywnej pozycji: poz[2]"_cp},
      {15, "poz[2", 1, "Brak nawiasu ']'"},
      {0, "x", 1, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    KV_interp_error e;
    e.code = static_cast<std::uint8_t>(r.code);
    e.arg = r.arg;
    e.value = r.value;
    EXPECT_EQ(e.message(), r.want);
  }
  // The table of texts covers the codes between these two; both ends give null rather than a text.
  EXPECT_EQ(KV_interp_error::text(0), nullptr);
  EXPECT_EQ(KV_interp_error::text(16), nullptr);
  KV_interp_error e;
  e.code = 8;
  e.arg = "x";
  e.value = 5;
  // Clearing sets the value back to 1, not to 0.
  e.clear();
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.arg, "");
  EXPECT_EQ(e.value, 1.0);
}

// Stands in for a program's own lookup: 0 means the name was found and *value is set, other
// numbers say why not. For "r2" the second character gives '2' - '0' = 2. The user pointer counts
// the calls.
int answer_by_name(const char* name, double* value, void* user) {
  ++*static_cast<int*>(user);
  if (name[0] == 'v') {
    *value = 7;
    return 0;
  }
  return name[1] - '0';  // "r2" answers 2, ...
}

TEST(Interp, NamedValuesFromListsAndResolver) {
  KV_simp_intprt_var_list ext;
  ASSERT_TRUE(ext.set("e", 10));
  ASSERT_TRUE(ext.set("inf", INFINITY));
  KV_simp_intprt_var_list::Entry dummy{};
  // A name as long as the whole array would leave no room for its ending zero, so it is refused
  // and not cut.
  EXPECT_FALSE(ext.set(std::string(sizeof dummy.name, 'n').c_str(), 1));  // too long
  KV_simp_interpret in(&ext, "{}");
  KV_simp_intprt& en = in.engine();
  ASSERT_TRUE(en.variables().set("a", 2));
  ASSERT_TRUE(en.variables().set("a", 3));  // a new value, not a second entry
  EXPECT_EQ(en.variables().count(), 1);
  int asked = 0;
  // Sets the callback after the engine's own variables. They must survive this, since "a*e" below
  // still needs a = 3 and gives 3 * 10 = 30.
  en.init(answer_by_name, &asked, &ext, "{}");

  struct Row {
    const char* text;
    bool ok;
    double value;
    int code;
  };
  // The callback's answers 2, 3, 4 and 5 turn into the error codes 11, 13, 14 and 15. With another
  // answer, such as 7, the search goes on, and a name found nowhere ends as code 6.
  const Row rows[] = {
      {"a*e", true, 30, 0},  // own list, then the resolver (unknown: goes on), then the external
      {"v+a", true, 10, 0},
      {"r2", false, 0, 11}, {"r3", false, 0, 13}, {"r4", false, 0, 14}, {"r5", false, 0, 15},
      {"r7", false, 0, 6},
      {"inf", false, 0, 9},  // a value that is not a number is no result
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    double v = 0;
    EXPECT_EQ(in.evaluate(r.text, &v), r.ok);
    if (r.ok) {
      EXPECT_EQ(v, r.value);
    }
    EXPECT_EQ(en.last_error().code, r.code);
  }
  EXPECT_GT(asked, 0);

  KV_simp_intprt collect(nullptr, "{}");
  // While collecting, an unknown name is no error: it is noted and counts as 1, so p*q+poz[1]
  // gives 1*1+1 = 2.
  collect.set_collecting(true);
  double v = 0;
  EXPECT_TRUE(collect.evaluate("p*q+poz[1]", &v));
  EXPECT_EQ(v, 2);
  // ASSERT, because the next line reads the third name.
  ASSERT_EQ(collect.collected_count(), 3);
  EXPECT_STREQ(collect.collected_name(2), "poz[1]");
}

TEST(Interp, ResolverThatThrowsIsAFailureNotAnException) {
  KV_simp_intprt en(nullptr, "{}");
  // The exception must be caught inside the engine and become the general code 9, so that callers
  // need not expect one.
  en.init([](const char*, double*, void*) -> int { throw 42; }, nullptr, nullptr, "{}");
  double v = 0;
  EXPECT_FALSE(en.evaluate("x", &v));
  EXPECT_EQ(en.last_error().code, 9);
}

}  // namespace
