#pragma once
// Row kinds of the recognised table. A row's kind is written into its "Typ" cell as a
// short code; the recognition writes and reads the codes, the step-2 page shows the
// captions, and the estimate import decides from the node type what a row becomes.
#include <cstdint>
#include <string_view>

// One signed byte, 0 to 17.
enum ROW_TYPE : std::int8_t {
  ROW_NONE = 0,  // untyped
  ROW_R = 1,     // chapter
  ROW_G = 2,     // group
  ROW_E = 3,     // element
  ROW_P = 4,     // detailed position
  ROW_U = 5,     // simplified position
  ROW_D = 6,     // addition
  ROW_K = 7,     // comment
  ROW_NR = 8,    // labour
  ROW_NM = 9,    // materials
  ROW_NS = 10,   // equipment
  ROW_NMR = 11,  // other materials (labour)
  ROW_NMM = 12,  // other materials (materials)
  ROW_NSR = 13,  // other equipment (labour)
  ROW_NSS = 14,  // other equipment (equipment)
  ROW_NRN = 15,  // total with overheads
  ROW_KST = 16,  // the estimate itself
  ROW_KJS = 17,  // unit cost of equipment
};

inline constexpr int ROW_TYPE_COUNT = 18;

// The ranges of kinds that are read together: the levels above positions, the two kinds
// of position, and the resources with their totals.
inline constexpr bool row_type_is_division(int kind) { return kind >= ROW_R && kind <= ROW_E; }
inline constexpr bool row_type_is_position(int kind) { return kind == ROW_P || kind == ROW_U; }
inline constexpr bool row_type_is_resource(int kind) { return kind >= ROW_NR && kind <= ROW_NRN; }

struct ROW_TYPE_DEF {
  std::int32_t node_type;  // estimate node type: 0 none, 1 estimate, 2 chapter ... 9 addition
  const char* code;        // the "Typ" cell text; compared exactly
  std::int32_t kind;       // equal to the record's index
  const char* caption;     // Windows-1250
};

// Indexed by ROW_TYPE.
extern const ROW_TYPE_DEF row_type_table[ROW_TYPE_COUNT];

// The code of a kind; an empty text for a kind outside 0..17.
const char* row_type_code(int kind);
// The caption of a kind; an empty text for a kind outside 0..17.
const char* row_type_caption(int kind);
// The node type of a kind; 0 for a kind outside 0..17.
int row_type_node_type(int kind);
// The kind whose code equals the text exactly (case-sensitive, whole text); 0 when none.
int row_type_index_of(std::string_view code);
// The node type of the kind whose code equals the text; 0 when none.
int row_type_node_type_of(std::string_view code);
