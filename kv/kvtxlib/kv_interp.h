#pragma once
// Arithmetic expressions of quantities and indicators, written the Polish way: decimal
// comma (or point), blanks between digit groups, + - * / with a percent rule, ^ powers,
// brackets, sqrt/sin/cos/tan/ctan (angles in degrees) and named values.
//
// The estimate import and the recognition use the two functions below. Every error is
// answered with false; nothing is thrown to the caller, and a result that is not a
// finite number (division by zero, ctan(0), overflow) is an error too.
#include <cstdint>
#include <memory>
#include <string>

// Evaluates text into *out (out may be nullptr). An empty text, blanks or only a
// {comment} give 0 and true. On a trailing syntax error ("2 x") *out holds the value of
// the leading part and the answer is false; on other errors *out is not written.
bool evaluate_expression(const char* text, double* out);
// The same for callers that hold the result by reference.
inline bool evaluate_expression(const char* text, double& out) { return evaluate_expression(text, &out); }
// Whether text is a valid expression.
bool check_expression(const char* text);

// Error codes; each has its Polish text (KV_interp_error::text).
enum KV_interp_code : std::uint8_t {
  kv_interp_ok = 0,
  kv_interp_syntax = 1,             // also an expression nested too deeply
  kv_interp_unknown_operator = 2,   // arg: the character
  kv_interp_unknown_function = 3,
  kv_interp_function_form = 4,      // arg: the function, not followed by '('
  kv_interp_missing_bracket = 5,
  kv_interp_undefined_name = 6,     // arg: the name
  kv_interp_division_by_zero = 7,
  kv_interp_bad_argument = 8,       // arg: the function, value: its argument
  kv_interp_unknown_error = 9,      // also a result out of the range of double
  kv_interp_redefined_name = 10,
  kv_interp_locked_name = 11,
  kv_interp_bad_number = 12,        // arg: the number text
  kv_interp_bad_position = 13,
  kv_interp_inactive_position = 14,
  kv_interp_missing_square_bracket = 15,
};

// Thrown by value inside the interpreter only.
struct KV_interp_error {
  std::uint8_t code = kv_interp_ok;
  std::string arg;     // Windows-1250
  double value = 1.0;  // the argument of a function for code 8

  void clear() { code = kv_interp_ok; arg.clear(); value = 1.0; }
  // The code's text with the argument (and for code 8 the value, "%lf" with '.');
  // Windows-1250; empty for code 0.
  std::string message() const;
  // Format text of a code 1..15, nullptr for any other.
  static const char* text(int code);
};

// Named values: exact names (strcmp), up to 103 characters.
class KV_simp_intprt_var_list {
public:
  struct Entry {
    double value;
    char name[104];
  };

  KV_simp_intprt_var_list() = default;
  ~KV_simp_intprt_var_list();
  KV_simp_intprt_var_list(const KV_simp_intprt_var_list&) = delete;
  KV_simp_intprt_var_list& operator=(const KV_simp_intprt_var_list&) = delete;

  const Entry* find(const char* name) const;  // nullptr when there is none
  bool get_value(const char* name, double* out) const;
  // Adds the name or gives it a new value; false for an empty or too long name or when
  // memory runs out.
  bool set(const char* name, double value);
  int count() const;

  std::uint8_t flags = 0;

private:
  Entry* entries_ = nullptr;  // owned headed array (darr), growth step 2
};

// Asked for a name the own list does not have. Answers: 0 *value is it; 2 the name is
// locked, 3 a bad position reference, 4 an inactive position, 5 a missing ']'; anything
// else: not known here.
using KV_simp_intprt_resolver = int (*)(const char* name, double* value, void* user);

class KV_simp_intprt {
public:
  // options: two characters that open and close a comment ("{}"); nullptr: no comments.
  KV_simp_intprt(KV_simp_intprt_var_list* ext_list, const char* options);
  KV_simp_intprt(const KV_simp_intprt&) = delete;
  KV_simp_intprt& operator=(const KV_simp_intprt&) = delete;

  void init(KV_simp_intprt_resolver resolver, void* user, KV_simp_intprt_var_list* ext_list,
            const char* options);
  // Never throws; see evaluate_expression for what *out holds.
  bool evaluate(const char* text, double* out);

  const KV_interp_error& last_error() const { return error_; }
  double result() const { return result_; }
  KV_simp_intprt_var_list& variables() { return vars_; }

  // Name-collecting mode: every name counts as 1.0 and is recorded (the first ten).
  void set_collecting(bool on) { collecting_ = on; }
  int collected_count() const { return collected_count_; }
  const char* collected_name(int i) const { return collected_[i]; }

private:
  enum Kind : std::uint8_t {
    k_sqrt, k_sin, k_cos, k_tan, k_ctan,  // functions, in this order
    k_name, k_number, k_plus, k_minus, k_star, k_slash, k_caret, k_percent, k_equals,
    k_open, k_close, k_semicolon, k_end,
  };
  struct Token {
    Kind kind = k_end;
    std::string name;  // at most 100 characters
    double value = 0;
  };

  void next_token();
  void read_number(const char* start);
  void push_back_token(const Token& t);
  double eval_expr();
  double eval_term();
  double eval_power();
  double eval_factor();
  double eval_primary();
  double eval_name();
  double eval_function(Kind f, double arg);
  [[noreturn]] static void raise(std::uint8_t code, std::string arg = {}, double value = 1.0);

  bool collecting_ = false;
  Token tok_;
  const char* text_ = nullptr;
  const char* pos_ = nullptr;
  double angle_factor_ = 1.0;
  char group_separator_ = ' ';
  Token pushed_;
  bool pushed_waiting_ = false;
  KV_interp_error error_;
  KV_simp_intprt_var_list vars_;
  KV_simp_intprt_resolver resolver_ = nullptr;
  void* resolver_user_ = nullptr;  // not owned
  int collected_count_ = 0;
  char collected_[10][101] = {};
  KV_simp_intprt_var_list* ext_list_ = nullptr;  // not owned
  double result_ = 0;
  char comment_open_ = 0;
  char comment_close_ = 0;
  int nesting_ = 0;  // bracket and power levels open, against stack exhaustion
};

// The front the callers build for one evaluation.
class KV_simp_interpret {
public:
  KV_simp_interpret(KV_simp_intprt_var_list* ext_list, const char* options)
      : engine_(std::make_unique<KV_simp_intprt>(ext_list, options)) {}
  bool evaluate(const char* text, double* out) { return engine_->evaluate(text, out); }
  KV_simp_intprt& engine() { return *engine_; }

private:
  std::unique_ptr<KV_simp_intprt> engine_;
};
