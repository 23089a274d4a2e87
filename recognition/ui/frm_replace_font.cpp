#include "recognition/ui/frm_replace_font.h"

#include <algorithm>

#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

constexpr TColor selected_back = 0x3BA1FB;     // red 251, green 161, blue 59
constexpr TColor replaced_back = 0x1CB777;     // red 119, green 183, blue 28
constexpr TColor unreplaced_back = 0x6375DE;   // red 222, green 117, blue 99
constexpr TColor pure_red = 0x0000FF;

using win::cp;

}  // namespace

std::vector<Glyph_Row_Piece> occurrence_pieces(const std::string& context, const Glyph_Replacements& glyphs,
                                               int selected) {
  std::vector<Glyph_Row_Piece> out;
  std::string plain;
  auto flush = [&] {
    if (!plain.empty()) out.emplace_back(std::move(plain), clBlack);
    plain.clear();
  };
  for (std::size_t i = 0; i < context.size();) {
    long long index = 0;
    std::size_t length = 0;
    const Font_Znak* glyph = read_glyph_label(context, i, index, length) ? glyphs.glyph_of_label_index(index) : nullptr;
    if (glyph == nullptr) {
      plain += context[i++];
      continue;
    }
    if (glyph->index == selected) {
      flush();
      out.emplace_back(context.substr(i, length), pure_red);
    } else if (glyph->has_replacement()) {
      plain += glyph->replacement[0];
    } else {
      plain.append(context, i, length);
    }
    i += length;
  }
  flush();
  return out;
}

Tfrm_replace_font::Tfrm_replace_font(Pdf_Tree* tree) : TIniForm(nullptr), tree_(tree) {
  SetCaption("Edycja nierozpoznanych znaków"_cp);
  SetClientWidth(850);
  SetClientHeight(633);
  set_min_size(600, 400);

  list = new TPaintBox(this);
  list->SetParent(this);
  list->SetBounds(8, 8, 160, 617);
  list->OnPaint = [this](TObject*) { list_custom_draw(); };
  list->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { list_mouse_down(b, x, y); };

  text_list = new TPaintBox(this);
  text_list->SetParent(this);
  text_list->SetBounds(176, 8, 666, 540);
  text_list->OnPaint = [this](TObject*) { text_list_custom_draw(); };
  text_list->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { text_list_enter(); };

  auto* caption = new TLabel(this);
  caption->SetParent(this);
  caption->SetBounds(176, 560, 160, 18);
  caption->SetCaption("Wprowadź poprawny znak:"_cp);

  edit_change = new TEdit(this);
  edit_change->SetParent(this);
  edit_change->SetBounds(340, 556, 40, 22);
  edit_change->SetMaxLength(1);
  edit_change->OnKeyUp = [this](TObject*, std::uint16_t& key, TShiftState) { edit_change_key_up(key); };

  auto button = [this](const char* utf8, int left, int width) {
    auto* b = new TButton(this);
    b->SetParent(this);
    b->SetBounds(left, 596, width, 28);
    b->SetCaption(cp(utf8));
    return b;
  };
  btn_change = button("Zamień", 176, 100);
  btn_change_all = button("Zamień wszystkie", 284, 130);
  btn_default = button("Przywróć domyślny", 422, 140);
  btn_ok = button("Ok", 660, 88);
  btn_cancel = button("Anuluj", 754, 88);
  btn_cancel->ModalResult = mrCancel;
  btn_cancel->Cancel = true;
  btn_change->OnClick = [this](TObject*) { btn_change_click(); };
  btn_change_all->OnClick = [this](TObject*) { btn_change_all_click(); };
  btn_default->OnClick = [this](TObject*) { btn_default_click(); };
  btn_ok->OnClick = [this](TObject*) { btn_ok_click(); };
}

Tfrm_replace_font::~Tfrm_replace_font() { glyphs_.write_back(); }

bool Tfrm_replace_font::fill() {
  if (tree_ == nullptr || !glyphs_.collect(*tree_)) return false;
  list_select_item(0);
  return true;
}

void Tfrm_replace_font::update_look() {
  TIniForm::update_look();
  list->SetColor(clWhite);
  text_list->SetColor(clWhite);
}

void Tfrm_replace_font::redraw_lists() {
  list->Invalidate();
  text_list->Invalidate();
}

void Tfrm_replace_font::list_select_item(int row) {
  if (row < 0 || row >= glyphs_.count()) return;
  selected_ = row;
  redraw_lists();
}

void Tfrm_replace_font::list_mouse_down(TMouseButton button, int, int y) {
  if (button == TMouseButton::mbLeft && y >= 0) list_select_item(y / row_height);
  text_list_enter();
}

void Tfrm_replace_font::text_list_enter() {
  if (edit_change->Showing()) edit_change->SetFocus();
}

char Tfrm_replace_font::typed_character() const {
  const std::string text = edit_change->Text();
  return text.empty() ? '\0' : text[0];
}

void Tfrm_replace_font::btn_change_click() {
  if (glyphs_.replace(selected_, typed_character())) redraw_lists();
  text_list_enter();
}

void Tfrm_replace_font::btn_change_all_click() {
  const char c = typed_character();
  if (c != '\0') {
    glyphs_.replace_all(c);
    redraw_lists();
  }
  text_list_enter();
}

void Tfrm_replace_font::btn_default_click() {
  if (glyphs_.restore(selected_)) redraw_lists();
  text_list_enter();
}

void Tfrm_replace_font::btn_ok_click() {
  if (!glyphs_.all_replaced()) {
    Kv_Message_Request request;
    request.text = "Nie wszystkie znaki zostały zamienione.\nKontynuować zamknięcie formularza?"_cp;
    request.title = "Vessaro";
    request.flags = kv_mb_yes_no | kv_mb_icon_question;
    if (kv_ui().show_message_dialog(request, nullptr) != kv_id_yes) return;
  }
  SetModalResult(mrOk);
}

void Tfrm_replace_font::edit_change_key_up(std::uint16_t& key) {
  if (key == VK_RETURN) {
    btn_change_click();
    edit_change->SelectAll();
  } else if (key == VK_UP && selected_ > 0) {
    list_select_item(selected_ - 1);
  } else if (key == VK_DOWN && selected_ + 1 < glyphs_.count()) {
    list_select_item(selected_ + 1);
  }
}

std::vector<const String_Nodes*> Tfrm_replace_font::shown_occurrences() const {
  std::vector<const String_Nodes*> out;
  if (selected_ < 0 || selected_ >= glyphs_.count()) return out;
  for (const auto& occ : glyphs_.glyph(selected_).occurrences) {
    if (static_cast<int>(out.size()) == max_shown_occurrences) break;
    out.push_back(occ.get());
  }
  return out;
}

void Tfrm_replace_font::list_custom_draw() {
  TCanvas* c = list->Canvas();
  c->Brush.Style = TBrushStyle::bsSolid;
  c->Brush.Color = clWhite;
  c->FillRect(Rect(0, 0, list->Width(), list->Height()));
  for (int i = 0; i < glyphs_.count(); ++i) {
    const Font_Znak& g = glyphs_.glyph(i);
    c->Brush.Color = i == selected_ ? selected_back : g.has_replacement() ? replaced_back : unreplaced_back;
    const TRect r = Rect(0, i * row_height, list->Width(), (i + 1) * row_height);
    c->FillRect(r);
    c->Font.Color = clBlack;
    c->Brush.Style = TBrushStyle::bsClear;
    c->TextRect(r, 4, r.top + 2, g.label);
    c->Brush.Style = TBrushStyle::bsSolid;
  }
}

void Tfrm_replace_font::text_list_custom_draw() {
  TCanvas* c = text_list->Canvas();
  c->Brush.Style = TBrushStyle::bsSolid;
  c->Brush.Color = clWhite;
  c->FillRect(Rect(0, 0, text_list->Width(), text_list->Height()));
  c->Brush.Style = TBrushStyle::bsClear;
  int top = 0;
  for (const String_Nodes* occ : shown_occurrences()) {
    int x = 4;
    for (const auto& [text, colour] : occurrence_pieces(occ->context, glyphs_, selected_)) {
      c->Font.Color = colour;
      c->TextOut(x, top + 2, text);
      x += c->TextWidth(text);
    }
    top += row_height;
  }
}

void ShowReplaceFontDialog(Pdf_Tree* tree) {
  Tfrm_replace_font dialog(tree);
  if (!dialog.fill()) return;
  dialog.ShowModal();
}
