#pragma once
// KV_browse: a read-only viewer of line-oriented text. Each grid row shows one line that
// GetTextLine delivers; the box-drawing codes of the IBM PC character set in a line
// (frames, tables, blocks) are drawn as lines and filled blocks scaled to the font
// instead of as glyphs. Lines are Windows-1250 bytes and the codes are matched by byte
// value. Horizontal scrolling moves the whole text by one column width.
//
// Row storage: column 0 holds a row's text with the frame codes blanked, column 1 the
// frame line of the same length (codes at their places, blanks elsewhere; only while
// DrawFrames is on). The strokes are placed by the width of "W", so a fixed-pitch font
// lines them up with the text: the default font is one.
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/vcl_grids.h"

using TBrowseGetTextLine = std::function<bool(vcl::TObject* sender, int row, std::string& line, void* param)>;
using TBrowseChangeText = std::function<void(vcl::TObject* sender, int row, std::string& text, std::string& graph)>;

class KV_browse : public vcl::TStringGrid {
public:
  explicit KV_browse(vcl::TComponent* owner);

  // Lazy mode: rows are fetched when first painted. Without GetTextLine row 0 says so.
  void prepare(void* param, int width, int rows);
  // Eager mode: every line is fetched now, up to rows (rows <= 0: until GetTextLine says
  // there is none).
  void fill(void* param, int rows);
  void clear();
  // Splits one line into text and frames and stores it in row (RowCount grows to it).
  void add_line(std::string text, int row);

  vcl::TFont* get_font() { return Font(); }
  void set_font(const vcl::TFont* font);
  // 0 text colour, 1 background, 2 text colour with the focus, 3 background with the
  // focus; the look follows at once. Other indexes are ignored.
  void set_color(int index, vcl::TColor color);
  vcl::TColor get_color(int index) const;
  void Update() override;

  bool DrawFrames = true;
  bool FullGrahics = true;  // the full code set; false: the reduced one
  TBrowseGetTextLine GetTextLine;
  TBrowseChangeText ChangeText;

  // The metrics the drawing uses (pixels).
  int column_width() const { return col_width_; }
  int letter_width() const { return letter_width_; }
  int letter_height() const { return letter_height_; }
  int pen_width() const { return pen_width_; }
  int widest_row() const { return widest_row_; }
  bool row_unread(int row) const { return row >= 0 && row < int(unread_.size()) && unread_[size_t(row)]; }
  // The colour the block codes are filled with.
  vcl::TColor frame_color() const { return frame_brush_.Color; }

  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;

protected:
  virtual void read_line_data(int row);
  virtual void prepare_draw(const std::string& text, const vcl::TRect& row_rect, int col, int row);
  virtual void draw_text(const std::string& text, const vcl::TRect& row_rect, int col, int row);

  void DrawCell(int col, int row, const vcl::TRect& rect, vcl::TGridDrawState state) override;
  void SizeChanged(int old_col_count, int old_row_count) override;
  void DoEnter() override;
  void DoExit() override;

  // Paint thinning: whether this cell paints. The first shown cell of a row paints the
  // whole row, the cells after it in the same sweep nothing; a cell reached out of
  // sequence paints the row from its own left edge. The state is this grid's own.
  bool check_draw(int col, int row);
  void draw_graphics(const std::string& graph, const vcl::TRect& row_rect, int col);

private:
  void set_default_dimentions();
  void reset_rows_height();
  void set_letters_dimentions();
  void reset_cols_width(const std::string& line, int row);
  int left_move(const vcl::TRect& row_rect, int col) const { return row_rect.left - col * col_width_; }

  void* data_ = nullptr;     // not owned: handed to GetTextLine as it is
  int fixed_width_ = 0;      // characters; 0: every line measured by itself
  int col_width_ = 0;        // pixels: every column's width and the horizontal step
  int widest_row_ = 0;       // the row whose line set the column count
  int letter_width_ = 0;     // of "W"
  int letter_height_ = 0;
  int pen_width_ = 1;        // of the strokes
  vcl::TBrush frame_brush_;  // fills the block codes
  vcl::TColor colors_[4] = {vcl::clWindowText, vcl::clWindow, vcl::clWindowText, vcl::clWindow};
  std::vector<bool> unread_;  // per row: its line is still to be fetched
  int thin_last_row_ = -1;    // paint thinning
  int thin_next_col_ = -1;
};

// The look updater's rule for the browse grid: the font of the browsed text, the colour
// pairs of the basic field (left) and the edited field (focused). Registered by the
// first browse grid made.
void kv_register_browse_look_rule();
