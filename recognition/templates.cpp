/*
 * Holds the tables of the built-in recognition templates and turns them, together with the user's
 * stored ones, into one list of PdfTemplate objects. Tables and stored settings count columns from
 * the first printout column, with -1 for none; a finished template holds data column numbers, so
 * loading adds FIRST_PRINTOUT_COLUMN and storing takes it off. make_templates sets the order:
 * built-in templates, user templates, then visibility, which is matched by position in the list.
 */
#include "recognition/templates.h"

#include <charconv>
#include <initializer_list>
#include <utility>

#include "platform/win/codepage.h"

namespace {

std::string cp1250(const char* utf8) { return win::utf8_to_cp1250(utf8); }

// A column map from the entries that are not -1: {column type, printout column}.
Col_Roles column_map_of(std::initializer_list<std::pair<int, int>> entries) {
  Col_Roles map;
  map.fill(-1);
  for (const auto& [type, column] : entries) map[static_cast<size_t>(type)] = column;
  return map;
}

// Indexed by template id, in step with builtin_template_defs and builtin_template_options. An
// empty map leaves every column type to default_roles.
const std::array<Col_Roles, BUILTIN_TEMPLATE_COUNT>& builtin_column_maps() {
  static const std::array<Col_Roles, BUILTIN_TEMPLATE_COUNT> maps = {
      column_map_of({{5, 0}, {6, 3}, {8, 1}, {10, 2}}),
      column_map_of({}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {8, 4}, {10, 5}}),
      column_map_of({{5, 0}, {6, 1}, {7, 2}, {8, 3}, {15, 4}}),
      column_map_of({}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {15, 6}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {8, 5}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 5}, {8, 7}}),
      column_map_of({{0, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {8, 6}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 7}, {15, 5}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {8, 4}}),
      column_map_of({{0, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {15, 5}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {8, 4}}),
      column_map_of({{0, 0}, {5, 1}, {6, 2}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {12, 5}, {15, 6}}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 4}, {8, 3}}),
      column_map_of({{0, 0}, {5, 1}, {6, 2}, {8, 3}}),
      column_map_of({}),
      column_map_of({{0, 0}, {4, 1}, {5, 2}, {6, 3}, {8, 5}}),
  };
  return maps;
}

// A decimal line of a stored list; 0 when it is not a number.
int line_value(const std::u16string& line) {
  std::string ascii;
  for (char16_t c : line) {
    // Rejected before the narrowing cast, which would otherwise turn some other character into a
    // digit.
    if (c > 0x7F) return 0;
    ascii += static_cast<char>(c);
  }
  size_t start = 0;
  while (start < ascii.size() && (ascii[start] == ' ' || ascii[start] == '\t')) ++start;
  size_t end = ascii.size();
  while (end > start && (ascii[end - 1] == ' ' || ascii[end - 1] == '\t')) --end;
  int value = 0;
  const char* first = ascii.data() + start;
  const char* last = ascii.data() + end;
  // std::from_chars takes a minus sign but no plus.
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // ptr short of the end means that something follows the digits, so the whole line is refused and
  // not just its tail.
  if (ec != std::errc() || ptr != last) return 0;
  return value;
}

std::u16string decimal_line(int v) {
  const std::string s = std::to_string(v);
  // Digits and the minus sign are ASCII, so widening each byte gives the right UTF-16 text.
  return std::u16string(s.begin(), s.end());
}

}  // namespace

// The place of an entry is its option number: builtin_template_options and the stored option lists
// go by the same order, so moving an entry would change what saved templates mean. The texts are
// converted to Windows-1250 once, on the first call.
const std::array<Recognition_Option_Def, TEMPLATE_OPTION_COUNT>& recognition_options() {
  static const std::array<Recognition_Option_Def, TEMPLATE_OPTION_COUNT> table = {{
      {cp1250("Nowa linia w nowym wierszu"), cp1250("Każda nowa linia zostanie wstawiona do osobnego wiersza."), 1},
      {cp1250("Pomiń nagłówek"),
       cp1250("Pomija pierwszy wiersz w tabeli na stronie, zakładając że jest to nagłówek tabeli."), 1},
      {cp1250("Pomiń duplikaty"), cp1250("Pomija powtarzające się ciągi znaków w danej komórce."), 1},
      {cp1250("Dołącz do wiersza nr"),
       cp1250("Wiersz z pustą kolumną 'Nr' dołączany jest do wiersza z niepustą kolumną 'Nr'."), 1},
      {cp1250("Wyodrębnij numer"),
       cp1250("Wyodrębnia wartość numer z kolumny opis i przenosi ją do osobnej kolumny."), 1},
      {cp1250("Usuń pusty opis"), cp1250("Usuwa wiersz, w którym kolumna opis jest pusta."), 1},
      {cp1250("Wyodrębnij podstawę"), cp1250("Wyodrębnia podstawę do osobnej kolumny."), 1},
      {cp1250("Wyodrębnij krotność"),
       cp1250("Przenosi wartość liczbową poprzedzoną słowem 'krotność =' do kolumny krotność."), 1},
      {cp1250("Wyodrębnij STWiOR"),
       cp1250("Przenosi wartość liczbową poprzedzoną słowami 'Nr STWiOR:', 'Nr ST:' lub 'ST-' do kolumny STWiOR."), 1},
      {cp1250("Wyodrębnij CPV"),
       cp1250("Przenosi wartość liczbową poprzedzoną słowem 'Kody CPV:' do kolumny Kod CPV."), 1},
      {cp1250("Wyodrębnij ilość"),
       cp1250("Przenosi wartość liczbową poprzedzoną słowem 'obmiar =' do kolumny Ilość."), 1},
      {cp1250("Wyodrębnij wyliczenia"), cp1250("Przenosi wyliczenia do osobnej kolumny"), 1},
      {cp1250("Usuń spoza tabel"), cp1250("Pomija teksty znajdujące się poza obrysem tabeli"), 1},
      {cp1250("Magiczna opcja dla morveny"), cp1250("Czary-mary, hokus-pokus: działa, póki nikt nie patrzy."), 0},
      {cp1250("Wyodrębnij R, M, S"),
       cp1250("Przenosi wartość liczbową poprzedzoną słowem 'R=', 'M=' lub 'S=' odpowiednio do kolumn R, M, S"), 1},
      {cp1250("Dołącz jako notatka"),
       cp1250("Przenosi 'Opis' z wiersza z pustą kolumną 'Nr' do pola 'Notatka' wiersza poprzedniego."), 0},
      {cp1250("Tylko ostatnia wartość"), cp1250("Uwzględnia tylko ostatnią wartość dla kolumn 'Jm' i 'Ilość'"), 1},
      {cp1250("Usuń zbędne opisy"), cp1250("Usuwa zbędne opisy np: nagłówki nakładów"), 1},
      {cp1250("Złącz wiersze pozycji"), std::string(), 0},
  }};
  return table;
}

// Ids 0 to 20 stand at their own index, which make_builtin_templates relies on when it reads this
// table, the options and the column maps with one counter. The last record, id 22, breaks that
// rule and has no name.
const PdfTemplateDef builtin_template_defs[BUILTIN_TEMPLATE_DEF_COUNT] = {
    {0, GROUP_MORVENA, "MORVENA przedmiar 1", 0, 1},
    {1, GROUP_MORVENA, "Przedmiar MORVENA11", 14, 1},
    {2, GROUP_MORVENA, "Przedmiar UPZP Morvena9, Morvena10", 1, 1},
    {3, GROUP_MORVENA, "MORVENA kosztorys", 8, 0},
    {4, GROUP_MORVENA, "MORVENA11 kosztorys", 19, 0},
    {5, GROUP_MORVENA, "MORVENA kosztorys UPZP", 9, 0},
    {6, GROUP_NORMA, "Norma przedmiar 1", 2, 1},
    {7, GROUP_NORMA, "Norma przedmiar 2", 3, 1},
    {8, GROUP_NORMA, "Norma przedmiar 3", 4, 1},
    {9, GROUP_NORMA, "Norma PRO kosztorys 1", 11, 0},
    {10, GROUP_NORMA, "Norma PRO kosztorys 2", 12, 0},
    {11, GROUP_NORMA, "Norma PRO kosztorys 3", 17, 0},
    {12, GROUP_RODOS, "Rodos", 5, 1},
    {13, GROUP_RODOS, "Rodos kosztorys", 10, 0},
    {14, GROUP_WINBUD, "Winbud przedmiar urzędowy", 15, 1},
    {15, GROUP_WINBUD, "Winbud książka przedm./obm.", 16, 1},
    {16, GROUP_WINBUD, "Winbud kosztorys", 18, 0},
    {17, GROUP_EDBUD, "Edbud przedmiar", 7, 1},
    {18, GROUP_OTHER, "Forte przedmiar", 13, 1},
    {19, GROUP_OTHER, "Standard", 6, 1},
    {20, GROUP_SEKO, "Seko przedmiar", 6, 1},
    {22, GROUP_OTHER, "", -1, 0},
};

// One row per template id, one flag per entry of recognition_options, in that order. Flag 13, for
// example, is on in row 3 alone, and flag 18 in rows 3 and 13.
const Template_Options builtin_template_options[BUILTIN_TEMPLATE_COUNT] = {
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0},
    {0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
    {0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0},
    {0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0},
    {0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0},
    {0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0},
    {0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0},
    {1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0},
    {1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0},
    {1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0},
    {0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1},
    {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0},
    {0, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0},
    {0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0},
    {0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
    {0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
};

// An id outside the built-in range gets a map of -1 throughout. Both maps are static, so the
// reference stays valid.
const Col_Roles& builtin_column_map(int id) {
  static const Col_Roles none = column_map_of({});
  if (id < 0 || id >= BUILTIN_TEMPLATE_COUNT) return none;
  return builtin_column_maps()[static_cast<size_t>(id)];
}

// sub_groups is created here because the functions that build and store templates dereference it
// without a test.
PdfTemplate::PdfTemplate() : sub_groups(std::make_unique<SzablonSubGroups>()) { column_map.fill(-1); }
PdfTemplate::~PdfTemplate() = default;

// The list keeps ownership. Templates live on the heap, so the pointer survives later additions
// and ends with the template itself.
PdfTemplate* Template_List::at(int i) const {
  if (i < 0 || i >= count()) return nullptr;
  return items_[static_cast<size_t>(i)].get();
}

// A null template is refused, so the list gains no empty entry and callers may use what at()
// returns for a valid index.
PdfTemplate* Template_List::add(std::unique_ptr<PdfTemplate> t) {
  if (!t) return nullptr;
  items_.push_back(std::move(t));
  return items_.back().get();
}

// Hands ownership to the caller; the templates behind it move down one place but keep their ids,
// so from then on place and id may differ.
std::unique_ptr<PdfTemplate> Template_List::take(int i) {
  if (i < 0 || i >= count()) return nullptr;
  std::unique_ptr<PdfTemplate> t = std::move(items_[static_cast<size_t>(i)]);
  // The move left a null pointer in this place; erasing it keeps the list free of empty entries.
  items_.erase(items_.begin() + i);
  return t;
}

// One list for the whole program, empty until something such as make_templates fills it.
Template_List& pdf_templates() {
  static Template_List list;
  return list;
}

// Appends without clearing, so a list that already holds templates would get the built-in ones
// again, at later places.
void make_builtin_templates(Template_List& list) {
  for (int id = 0; id < BUILTIN_TEMPLATE_COUNT; ++id) {
    const PdfTemplateDef& def = builtin_template_defs[id];
    auto t = std::make_unique<PdfTemplate>();
    t->id = def.id;
    t->group = def.group;
    t->name = cp1250(def.name_utf8);
    t->sample_picture = def.sample_picture;
    t->bill_of_quantities = static_cast<std::uint8_t>(def.bill_of_quantities);
    t->sub_groups->set_kind(def.id);
    t->options = builtin_template_options[id];
    const Col_Roles& map = builtin_column_map(id);
    for (int k = 0; k < COL_TYPE_COUNT; ++k) {
      const int entry = map[static_cast<size_t>(k)];
      // Template 0 has type 6 in printout column 3, which becomes data column 19, as printout
      // columns start at 16. A type without an entry falls back to its default role.
      t->column_map[static_cast<size_t>(k)] =
          entry != -1 ? entry + FIRST_PRINTOUT_COLUMN : default_roles[static_cast<size_t>(k)];
    }
    list.add(std::move(t));
  }
}

void make_user_templates(Template_List& list, const Cfg_Szablon& stored) {
  for (int j = 0; j < stored.Count(); ++j) {
    const Cfg_Szablon_Item& item = stored.item(j);
    auto t = std::make_unique<PdfTemplate>();
    // The id comes from the place in the stored list, so it shifts when an earlier stored template
    // is removed and the list is built anew.
    t->id = FIRST_USER_TEMPLATE_ID + j;
    t->group = GROUP_USER;
    t->name = item.caption;
    // A short stored list leaves the remaining types at the constructor's -1, not at their default
    // roles; lines beyond the known types are ignored.
    for (int k = 0; k < item.cols.Count() && k < COL_TYPE_COUNT; ++k) {
      const int v = line_value(item.cols[k]);
      // The flag is not stored but derived: a template without a COL_NORMA column counts as a bill
      // of quantities. This has to look at v before the default role replaces -1.
      if (k == COL_NORMA) t->bill_of_quantities = v == -1 ? 1 : 0;
      t->column_map[static_cast<size_t>(k)] = v != -1 ? v + FIRST_PRINTOUT_COLUMN : default_roles[static_cast<size_t>(k)];
    }
    // Any number but 0 switches an option on. Options added after the template was stored have no
    // line and keep the value the constructor gave them.
    for (int i = 0; i < item.opcje.Count() && i < TEMPLATE_OPTION_COUNT; ++i)
      t->options[static_cast<size_t>(i)] = line_value(item.opcje[i]) != 0 ? 1 : 0;
    t->sub_groups->Assign(item.sub_groups);
    list.add(std::move(t));
  }
}

void apply_template_visibility(Template_List& list, const Cfg_Szablon& stored) {
  // Goes by place, so the list must be in the order it had when store_template_visibility wrote
  // it. Only an exact "0" hides a template; other texts, and templates past the end of the stored
  // list, leave shown as it is.
  for (int i = 0; i < stored.visible.Count() && i < list.count(); ++i)
    if (stored.visible[i] == u"0") list.at(i)->shown = 0;
}

void make_templates(Template_List& list, const Cfg_Szablon& stored) {
  // Built-in templates come first, so their places in the stored visibility list do not depend on
  // how many user templates exist.
  make_builtin_templates(list);
  make_user_templates(list, stored);
  apply_template_visibility(list, stored);
}

// The reverse of make_user_templates, writing over whatever the item held. The bill-of-quantities
// flag is left out, as loading works it out from the columns.
void store_user_template(const PdfTemplate& t, Cfg_Szablon_Item& item) {
  item.caption = t.name;
  item.sub_groups.Assign(*t.sub_groups);
  item.cols.Clear();
  for (int k = 0; k < COL_TYPE_COUNT; ++k) {
    const int entry = t.column_map[static_cast<size_t>(k)];
    // Entries below the first printout column are default roles or -1, and both are written as -1:
    // 19 becomes "3", while 4 becomes "-1". Loading then puts the default role back.
    item.cols.Add(decimal_line(entry < FIRST_PRINTOUT_COLUMN ? -1 : entry - FIRST_PRINTOUT_COLUMN));
  }
  item.opcje.Clear();
  for (int i = 0; i < TEMPLATE_OPTION_COUNT; ++i) item.opcje.Add(decimal_line(t.options[static_cast<size_t>(i)]));
}

void store_template_visibility(const Template_List& list, Cfg_Szablon& stored) {
  // Add appends, so without clearing, the old marks would stay in front and shift the new ones to
  // the wrong templates.
  stored.visible.Clear();
  for (int i = 0; i < list.count(); ++i) stored.visible.Add(list.at(i)->shown ? u"1" : u"0");
}
