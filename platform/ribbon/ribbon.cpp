/*
 * Lays out, paints and drives an Office-style ribbon: an application button, tabs, the active
 * tab's groups and a quick access toolbar. Most changes end in layout(), which rebuilds the
 * rectangles and the list of shown views; painting, mouse, tips and keyboard then work from those.
 * Views are cached one per link in views_, and shown_ names the ones now visible, in the order the
 * keyboard walks them. Groups too wide for the window collapse into drop-down buttons. The ribbon
 * observes its bar manager and must drop views and links before the items they read are gone. An
 * application-wide event filter moves the focus in and out on Alt or F10.
 */
#include "platform/ribbon/ribbon.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/vcl/vcl_winevents.h"

namespace vcl {

namespace {

constexpr int QAT_HEIGHT = 24;
constexpr int TAB_ROW_HEIGHT = 24;
constexpr int GROUP_CONTENT = 66;   // large button height; three small rows fit
constexpr int GROUP_CAPTION = 17;
// Adds up to 3 + 66 + 2 + 17 + 4 = 92 pixels. layout() places the links 3 pixels below the top of
// this area, matching the first term.
constexpr int GROUP_AREA = 3 + GROUP_CONTENT + 2 + GROUP_CAPTION + 4;
constexpr int SMALL_ROWS = 3;
// Three rows of 22 fill the 66 pixels of GROUP_CONTENT exactly; the three constants have to change
// together.
constexpr int SMALL_ROW = 22;

TColor to_tcolor(const QColor& c) { return from_qcolor(c); }

// Cuts spaces at both ends, not tabs or line breaks: "  Plik " has its first letter at 2 and its
// last at 5, which gives 4 characters. Text that is empty or all spaces gives an empty string.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// A group shown as one button: the button (a sub item of the ribbon's own), the link
// the ribbon shows it by, and the items its drop-down holds.
struct TdxRibbon::Collapsed_Group {
  // Owned here, not by the manager. The ribbon's view of this button is keyed by the link in
  // shown, so that view must be deleted before the group is.
  std::unique_ptr<TdxBarSubItem> button;
  TdxBarItemLinks shown;
  std::vector<const TdxBarItem*> items;  // what button->ItemLinks were made from

  // The drop-down holds the group's links as menu rows (large links as large rows), in
  // the group's order; a glyph-only link that starts a button group is the picture of
  // the row of the link beside it, as it stands beside it in the group. It is made again
  // only when the group's links changed (an open drop-down reads them).
  void take_links_of(const TdxBar& bar) {
    std::vector<const TdxBarItem*> now;
    for (int i = 0; i < bar.ItemLinks.Count(); ++i) now.push_back(bar.ItemLinks[i]->Item());
    // Compares the item pointers in their order. An unchanged list leaves the drop-down's links
    // alone, so they stay valid while it is open.
    if (now == items) return;
    items = now;
    button->ItemLinks.Clear();
    TdxBarItem* glyph = nullptr;
    bool begin_group = false;
    for (int i = 0; i < bar.ItemLinks.Count(); ++i) {
      const TdxBarItemLink& from = *bar.ItemLinks[i];
      const TdxBarItemLink* next = i + 1 < bar.ItemLinks.Count() ? bar.ItemLinks[i + 1] : nullptr;
      // Example: a picture-only link A followed by a captioned button-group member B makes one
      // row. A is held back here and becomes the FoldedGlyph of B's row. If A began a group, that
      // is carried over to B as well.
      if (from.GlyphOnly && next && next->ButtonGroupMember && !next->GlyphOnly) {
        glyph = from.Item();
        begin_group = from.BeginGroup;
        continue;
      }
      TdxBarItemLink* link = button->ItemLinks.Add(from.Item());
      // The link has already been added, so a count of 1 means it is the first row, which gets no
      // separator above it.
      link->BeginGroup = (from.BeginGroup || begin_group) && button->ItemLinks.Count() > 1;
      link->SetLarge(from.Large());
      // The exchange empties glyph, so the held-back picture goes to one row and not to those
      // after it.
      link->FoldedGlyph = std::exchange(glyph, nullptr);
      begin_group = false;
    }
  }
};

// ---- screen tips -----------------------------------------------------------------

class TdxScreenTipWindow::Tip_Panel : public TCustomControl {
public:
  explicit Tip_Panel(TdxScreenTipWindow* window) : TCustomControl(window), window_(window) {}

protected:
  // Draws the frame, the picture with the bold header to its right, and the description below. The
  // margins of 6 pixels at the sides and 4 above and below are those set_tip() adds to the window
  // size; change them in both places.
  void Paint() override {
    Canvas()->Brush.Color = clInfoBk;
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush.Color = clGray;
    Canvas()->FrameRect(ClientRect());
    Canvas()->Brush.Style = TBrushStyle::bsClear;
    Canvas()->Font.Color = clInfoText;
    Canvas()->Font.Style = fsBold;
    int left = 6;
    if (!window_->glyph().isNull()) {
      TBitmap glyph;
      glyph.Assign(window_->glyph());
      Canvas()->Draw(6, 4, glyph);
      left += glyph.Width() + 4;
    }
    TRect r = Rect(left, 4, Width() - 6, Height() - 4);
    int h = Canvas()->DrawText(window_->header(), r, DT_NOPREFIX);
    // The description starts below the taller of header and picture.
    if (!window_->glyph().isNull()) h = std::max(h, window_->glyph().height());
    Canvas()->Font.Style = 0;
    r = Rect(6, 4 + h + (window_->header().empty() ? 0 : 4), Width() - 6, Height() - 4);
    Canvas()->DrawText(window_->description(), r, DT_WORDBREAK | DT_NOPREFIX);
  }

private:
  TdxScreenTipWindow* window_;  // not owned
};

// The panel fills the whole window, so the size set_tip() works out for the window is the room the
// panel has to draw in.
TdxScreenTipWindow::TdxScreenTipWindow() : TCustomForm(nullptr) {
  SetBorderStyle(TBorderStyle::bsNone);
  SetFormStyle(TFormStyle::fsStayOnTop);
  widget()->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  panel_ = new Tip_Panel(this);
  panel_->SetParent(this);
  panel_->SetAlign(TAlign::alClient);
}

// Stores the content and sizes the window to it; the caller sets the position afterwards. The
// window's font must be set before this call, because the texts are measured with it.
void TdxScreenTipWindow::set_tip(const std::string& header, const std::string& description, const QImage& glyph) {
  header_ = header;
  description_ = description;
  glyph_ = glyph;
  TCanvas measure;
  measure.Font.Assign(*Font());
  measure.Font.Style = fsBold;
  TRect h = Rect(0, 0, 200, 0);
  // DT_CALCRECT measures without drawing and adjusts the rectangle. The header does not wrap, so
  // it may grow wider than 200 pixels, whereas the description below is wrapped at that width.
  int header_height = header.empty() ? 0 : measure.DrawText(header, h, DT_CALCRECT | DT_NOPREFIX);
  const int glyph_width = glyph.isNull() ? 0 : glyph.width() + 4;
  if (!glyph.isNull()) header_height = std::max(header_height, glyph.height());
  if (header_height) header_height += 4;
  measure.Font.Style = 0;
  TRect d = Rect(0, 0, 200, 0);
  const int text_height = measure.DrawText(description, d, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // Example: a header 100 wide with a 16 pixel picture needs 120, a description needs 180; the
  // window becomes 180 + 12 = 192 wide. With short texts it is still 60 + 12 = 72.
  SetBounds(Left(), Top(), std::max({h.Width() + glyph_width, d.Width(), 60}) + 12, header_height + text_height + 8);
  panel_->Invalidate();
}

// ---- tabs ----------------------------------------------------------------------

TdxRibbonTab::TdxRibbonTab(TdxRibbon* ribbon, std::string_view caption)
    : TComponent(ribbon), ribbon_(ribbon), caption_(caption) {}

// A tab is as wide as its caption, so the tabs after it move and the ribbon is laid out again.
void TdxRibbonTab::SetCaption(std::string_view caption) {
  caption_ = caption;
  ribbon_->changed();
}

void TdxRibbonTab::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  ribbon_->changed();
}

bool TdxRibbonTab::Active() const { return ribbon_->ActiveTab() == this; }

// Passing false does nothing: a tab stops being active when another one is activated.
void TdxRibbonTab::SetActive(bool active) {
  if (active) ribbon_->SetActiveTab(this);
}

// ---- ribbon --------------------------------------------------------------------

// Watches the keys of the ribbon's window for the ones that move the focus into it.
class TdxRibbon::Key_Filter : public QObject {
public:
  // Installed on the application because the keys go to whichever control has the focus.
  // eventFilter() therefore sees the events of all windows and has to pick out those of the
  // ribbon's own.
  explicit Key_Filter(TdxRibbon* ribbon) : ribbon_(ribbon) { qApp->installEventFilter(this); }

protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (type == QEvent::FocusIn && ribbon_->key_active_) {
      // The focus went to another control of the window (not to a drop-down): the
      // ribbon lets the keyboard go where the user put it.
      auto* w = qobject_cast<QWidget*>(target);
      if (w && w != ribbon_->widget() && w->window() == ribbon_->widget()->window()) {
        // Cleared first, or leave_keyboard() would pull the focus back to the old control and away
        // from the one the user has just chosen.
        ribbon_->key_return_ = nullptr;
        ribbon_->leave_keyboard();
      }
      return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) {
      // A mouse press while Alt is held means Alt was used as a modifier, so its release must not
      // open the ribbon's keyboard mode.
      if (type == QEvent::MouseButtonPress) alt_alone_ = false;
      return false;
    }
    auto* w = qobject_cast<QWidget*>(target);
    if (!w || w->window() != ribbon_->widget()->window() || !ribbon_->Showing()) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    // Repeats are skipped, so holding F10 down switches once and not over and over.
    if (k->isAutoRepeat()) return false;
    if (type == QEvent::KeyPress) {
      // Each key press decides this anew. With Alt+F, Alt sets the flag and F clears it, so the
      // release of Alt does nothing.
      alt_alone_ = k->key() == Qt::Key_Alt && k->modifiers() == Qt::AltModifier;
      if (k->key() == Qt::Key_F10 && k->modifiers() == Qt::NoModifier) {
        ribbon_->keyboard_active() ? ribbon_->leave_keyboard() : ribbon_->enter_keyboard();
        return true;
      }
      return false;
    }
    // Acts on the release, since only then is it certain that no other key came between. Returning
    // true keeps the event from the control that has the focus.
    if (k->key() == Qt::Key_Alt && alt_alone_) {
      alt_alone_ = false;
      ribbon_->keyboard_active() ? ribbon_->leave_keyboard() : ribbon_->enter_keyboard();
      return true;
    }
    return false;
  }

private:
  TdxRibbon* ribbon_;  // not owned: the ribbon owns the filter
  bool alt_alone_ = false;
};

// Builds an empty ribbon and connects it to the manager, which may be null. Neither a click nor
// Tab gives it the focus; enter_keyboard() sets the focus explicitly.
TdxRibbon::TdxRibbon(TComponent* owner, TdxBarManager* manager)
    : TCustomControl(owner), manager_(manager), colors_(Ribbon_Colors::of("Blue")),
      color_scheme_(std::make_unique<TdxCustomRibbonSkin>(scheme_)), tip_timer_(std::make_unique<QTimer>()) {
  SetBounds(0, 0, 600, TAB_ROW_HEIGHT + GROUP_AREA);
  SetColor(to_tcolor(colors_.background));
  SetTabStop(false);
  widget()->setFocusPolicy(Qt::NoFocus);
  WantArrows = WantReturns = WantEscape = WantTabs = true;
  key_filter_ = std::make_unique<Key_Filter>(this);
  tip_timer_->setSingleShot(true);
  // The timer is its own connection context, so the lambda that captures the ribbon goes away
  // together with the timer.
  QObject::connect(tip_timer_.get(), &QTimer::timeout, tip_timer_.get(), [this] {
    if (tip_pending_) show_item_tip(tip_pending_);
  });
  if (manager_) {
    manager_->add_observer(this);
    // Both callbacks capture the ribbon, so the destructor has to reset them before the manager
    // can call them again.
    manager_->shortcut_scope = [this](const TdxBarItem& item) { return reachable(item); };
    manager_->anchor_of = [this](const TdxBarItem& item) { return anchor_of(item); };
  }
}

TdxRibbon::~TdxRibbon() {
  // An open drop-down still reads the links of a collapsed group's button, so it is closed before
  // those buttons are destroyed.
  if (manager_) manager_->close_popups();
  // The buttons of collapsed groups are the ribbon's own items: their views go first.
  for (auto& [bar, group] : collapsible_) item_destroyed(group->button.get());
  // Taken out first: each button tells the observers (this ribbon too) that it goes.
  auto groups = std::move(collapsible_);
  // A moved-from map is valid but not sure to be empty. item_destroyed() walks it while the
  // buttons go, so it is emptied explicitly.
  collapsible_.clear();
  // The filter reads the ribbon on events from the whole application, so it goes while the ribbon
  // is still intact.
  key_filter_.reset();
  groups.clear();
  // Null when the manager was destroyed first; manager_destroyed() has then cleared the pointer.
  if (manager_) {
    manager_->remove_observer(this);
    manager_->shortcut_scope = nullptr;
    manager_->anchor_of = nullptr;
  }
}

// The first tab becomes active at once, without OnTabChanging or OnTabChanged. The ribbon is the
// tab's owner component.
TdxRibbonTab* TdxRibbon::AddTab(std::string_view caption) {
  auto* tab = new TdxRibbonTab(this, caption);
  tabs_.push_back(tab);
  if (!active_) active_ = tab;
  changed();
  return tab;
}

// Null and the tab already active are ignored without events. OnTabChanging can veto by clearing
// allow, before anything has changed. OnTabChanged runs after the layout, so its handler finds the
// new tab's groups in place.
void TdxRibbon::SetActiveTab(TdxRibbonTab* tab) {
  if (tab == active_ || !tab) return;
  bool allow = true;
  if (OnTabChanging) OnTabChanging(this, tab, allow);
  if (!allow) return;
  hide_tip();
  if (manager_) manager_->close_popups();
  active_ = tab;
  changed();
  if (OnTabChanged) OnTabChanged(this);
}

void TdxRibbon::SetColorSchemeName(std::string_view name) {
  scheme_ = name;
  colors_ = Ribbon_Colors::of(name);
  color_scheme_ = std::make_unique<TdxCustomRibbonSkin>(name);
  SetColor(to_tcolor(colors_.background));
  // views_ also holds hidden views, so those of other tabs are recoloured too and come back in the
  // right scheme. Views made later take colors_ in view_for().
  for (auto& [link, view] : views_) {
    view->colors = colors_;
    view->Invalidate();
  }
  Invalidate();
}

void TdxRibbon::SetShowTabGroups(bool show) {
  if (show_groups_ == show) return;
  show_groups_ = show;
  changed();
}

void TdxRibbon::SetQuickAccessBelow(bool below) {
  if (qat_below_ == below) return;
  qat_below_ = below;
  changed();
}

// Opens the menu with its corner at the lower left of the application button, in screen
// coordinates.
void TdxRibbon::open_application_menu() {
  if (!ApplicationMenu) return;
  hide_tip();
  const TPoint at = ClientToScreen({app_button_.left, app_button_.bottom});
  ApplicationMenu->Popup(at.x, at.y);
}

void TdxRibbon::changed() { layout(); }

// Gives the link's cached view, or a new one when there is none or the style differs. A view thus
// survives repeated layouts and keeps its mouse state. views_ owns the result, and callers must
// not delete it.
Link_View* TdxRibbon::view_for(TdxBarItemLink* link, Link_View::Style style) {
  auto it = views_.find(link);
  if (it != views_.end() && it->second->style() == style) return it->second;
  if (it != views_.end()) {
    // shown_ may hold plain pointers to views. layout() empties it before it asks for views, so
    // the one deleted here is not left over from the last layout.
    delete it->second;
    views_.erase(it);
  }
  auto* view = new Link_View(this, *link, style);
  view->colors = colors_;
  view->SetParent(this);
  hook_view(view);
  views_[link] = view;
  return view;
}

// Connects a view to the shared tip. Entering starts the pause, but when a tip is already up the
// next item's tip replaces it without waiting.
void TdxRibbon::hook_view(Link_View* view) {
  view->on_enter = [this](Link_View* v) {
    tip_pending_ = v->item();
    if (tip_visible_) show_item_tip(v->item());
    else tip_timer_->start(tip_pause_ms);
  };
  view->on_leave = [this](Link_View* v) {
    // Cleared only if it is still this view's item, because the next view may already have
    // announced its own.
    if (tip_pending_ == v->item()) tip_pending_ = nullptr;
    tip_timer_->stop();
    hide_tip();
  };
  // A click puts the tip away and cancels a waiting one; it comes back when the mouse enters a
  // view again.
  view->on_clicked = [this](Link_View*) {
    tip_pending_ = nullptr;
    tip_timer_->stop();
    hide_tip();
  };
}

// Places the bar's visible links from left to right, appends their views to shown_ and returns the
// group's width. Small links stack in columns of three. Example: widths 60, 80 and 70 make one
// column with all three stretched to 80; x then stands at left + 3 + 82, and the result is 86
// unless the caption needs more.
int TdxRibbon::layout_group(TdxBar& bar, int left, int top) {
  int x = left + 3;
  int column_width = 0;  // of the current column of small links
  // The rows of the current column; a row holds more than one view in a button group.
  std::vector<std::vector<Link_View*>> rows;
  const auto close_column = [&] {
    // A link alone in its row stretches to the column's width.
    for (const auto& row : rows)
      if (row.size() == 1 && row[0]->style() == Link_View::Style::small) row[0]->SetWidth(column_width);
    if (!rows.empty()) x += column_width + 2;
    rows.clear();
    column_width = 0;
  };
  for (int i = 0; i < bar.ItemLinks.Count(); ++i) {
    TdxBarItemLink* link = bar.ItemLinks[i];
    if (!link->Item()->Visible()) continue;
    // A separator in the bar becomes a new column here, even if the current one has fewer than
    // three rows.
    if (link->BeginGroup) close_column();
    if (link->Large()) {
      close_column();
      Link_View* v = view_for(link, Link_View::Style::large);
      const TPoint size = v->preferred_size();
      v->SetBounds(x, top, size.x, GROUP_CONTENT);
      shown_.push_back(v);
      x += size.x + 2;
      continue;
    }
    Link_View* v = view_for(link, link->GlyphOnly ? Link_View::Style::glyph : Link_View::Style::small);
    const TPoint size = v->preferred_size();
    // A button-group member joins the row of the link before it, edge to edge. With no row open,
    // as at the start of a column, it begins a row like any other link.
    if (link->ButtonGroupMember && !rows.empty()) {
      const Link_View* before = rows.back().back();
      v->SetBounds(before->Left() + before->Width(), before->Top(), size.x, SMALL_ROW);
    } else {
      // Three rows are full, so a fourth small link starts the next column.
      if (int(rows.size()) == SMALL_ROWS) close_column();
      v->SetBounds(x, top + int(rows.size()) * SMALL_ROW, size.x, SMALL_ROW);
      rows.emplace_back();
    }
    rows.back().push_back(v);
    // Measured from the column's left edge to the right edge of the row, so a row of joined views
    // counts as a whole: 24 + 60 gives 84.
    column_width = std::max(column_width, v->Left() + v->Width() - x);
    shown_.push_back(v);
  }
  // The last column is still open here; without this its links would keep their own widths and its
  // width would be missing from the result.
  close_column();
  TCanvas measure;
  measure.Font.Assign(manager_ ? manager_->Font : *Font());
  const int caption_width = measure.TextWidth(bar.Caption) + 12;
  return std::max(x - left + 1, caption_width);
}

// Measures by really laying the group out at the origin, then takes its views off shown_ again.
// Their bounds are provisional: layout() places them anew, or hides them if the group collapses.
int TdxRibbon::group_width(TdxBar& bar) {
  const size_t shown = shown_.size();
  const int width = layout_group(bar, 0, 0);
  shown_.resize(shown);
  return width;
}

// Gives the bar's drop-down button, made at the first need and kept for later collapses. On each
// call its caption, picture and links are brought up to date. Values are written only when they
// differ, since item_changed() starts a new layout.
TdxRibbon::Collapsed_Group& TdxRibbon::collapsed_group(TdxBar& bar) {
  auto& slot = collapsible_[&bar];
  if (!slot) {
    slot = std::make_unique<Collapsed_Group>();
    slot->button = std::make_unique<TdxBarSubItem>(nullptr, manager_);
    TdxBarSubItem* button = slot->button.get();
    // Looks the group up by its bar instead of keeping a pointer to it, so nothing happens if the
    // entry has gone.
    button->OnPopup = [this, &bar](TObject*) {
      if (auto it = collapsible_.find(&bar); it != collapsible_.end()) it->second->take_links_of(bar);
    };
    slot->shown.Add(button)->SetLarge(true);
  }
  Collapsed_Group& group = *slot;
  TdxBarSubItem& button = *group.button;
  if (button.Caption() != trimmed(bar.Caption)) button.SetCaption(trimmed(bar.Caption));
  // The picture of the group's first link that has one: its large picture, else its
  // small one (a small number is no large picture's).
  int large = -1, small = -1;
  for (int i = 0; i < bar.ItemLinks.Count() && large < 0 && small < 0; ++i) {
    large = bar.ItemLinks[i]->Item()->LargeImageIndex();
    small = bar.ItemLinks[i]->Item()->ImageIndex();
  }
  // Both numbers come from the same link and the large one wins: large 5 with small 12 uses 5
  // alone, while a link with only small 12 uses 12.
  if (large >= 0) small = -1;
  if (button.LargeImageIndex() != large) button.SetLargeImageIndex(large);
  if (button.ImageIndex() != small) button.SetImageIndex(small);
  group.take_links_of(bar);
  return group;
}

int TdxRibbon::layout_collapsed(TdxBar& bar, int left, int top) {
  Collapsed_Group& group = collapsed_group(bar);
  // The button holds the group's links before its first opening: screen readers list
  // them under it.
  group.take_links_of(bar);
  Link_View* v = view_for(group.shown[0], Link_View::Style::large);
  const int width = v->preferred_size().x;
  // The button also covers the caption strip, 66 + 2 + 17 = 85 pixels high, because it shows the
  // group's caption itself.
  v->SetBounds(left + 3, top, width, GROUP_CONTENT + 2 + GROUP_CAPTION);
  shown_.push_back(v);
  // 3 pixels of margin on each side of the button.
  return width + 6;
}

bool TdxRibbon::group_collapsed(const TdxBar* bar) const {
  return std::find(collapsed_.begin(), collapsed_.end(), bar) != collapsed_.end();
}

// Null while the group is shown whole, even if a button exists from an earlier collapse.
TdxBarSubItem* TdxRibbon::collapsed_group_button(const TdxBar* bar) const {
  if (!group_collapsed(bar)) return nullptr;
  auto it = collapsible_.find(bar);
  return it == collapsible_.end() ? nullptr : it->second->button.get();
}

// Recomputes the whole geometry from top to bottom: toolbar, tab row, groups, and the toolbar
// again if it sits below. It creates missing views, shows those in use, hides the others and sets
// the ribbon's height.
void TdxRibbon::layout() {
  // Changes made during the layout, such as a new caption on a group button, can lead back here;
  // the nested call is dropped.
  if (laying_out_) return;
  laying_out_ = true;
  shown_.clear();
  groups_.clear();
  tab_rects_.clear();

  TCanvas measure;
  measure.Font.Assign(manager_ ? manager_->Font : *Font());
  int y = 0;
  const auto layout_qat = [&](int top, int left) {
    // Starts with no width, and Paint() draws no frame for it while it stays so. With three
    // buttons from left 48 the views stand at 52, 75 and 98, and the band ends at 125.
    qat_band_ = Rect(left, top, left, top + QAT_HEIGHT);
    if (!QuickAccessToolbar) return;
    int x = left + 4;
    for (int i = 0; i < QuickAccessToolbar->ItemLinks.Count(); ++i) {
      TdxBarItemLink* link = QuickAccessToolbar->ItemLinks[i];
      if (!link->Item()->Visible()) continue;
      Link_View* v = view_for(link, Link_View::Style::glyph);
      v->SetBounds(x, top + 1, 22, 22);
      shown_.push_back(v);
      x += 23;
    }
    qat_band_.right = x + 4;
  };
  if (!qat_below_) {
    layout_qat(0, 48);
    y += QAT_HEIGHT;
  }
  tab_row_top_ = y;
  // At least 44 pixels wide: a caption of 40 gives 60, one of 20 gives 44.
  app_button_ = Rect(2, y + 1, 2 + std::max(measure.TextWidth(ApplicationButtonCaption) + 20, 44), y + TAB_ROW_HEIGHT);
  int x = app_button_.right + 6;
  for (TdxRibbonTab* tab : tabs_) {
    // A hidden tab gets no rectangle, so it can be neither clicked nor reached by key.
    if (!tab->Visible()) continue;
    const int w = measure.TextWidth(tab->Caption()) + 24;
    tab_rects_.push_back({tab, Rect(x, y + 2, x + w, y + TAB_ROW_HEIGHT)});
    x += w + 2;
  }
  y += TAB_ROW_HEIGHT;
  collapsed_.clear();
  if (show_groups_ && active_) {
    std::vector<TdxBar*> bars;
    for (TdxBar* bar : active_->Groups)
      if (bar && bar->Visible) bars.push_back(bar);
    // Whole widths first; then groups collapse from the last one until the tab fits.
    std::vector<int> widths;
    // The first group starts at 4 and there is no gap after the last, hence 4 - 3. Widths 100 and
    // 80 give 1 + 103 + 83 = 187, the right edge of the second group.
    int right = 4 - 3;
    for (TdxBar* bar : bars) {
      widths.push_back(group_width(*bar));
      right += widths.back() + 3;
    }
    // Without a manager no group collapses, as the button is built on it. In the example with a
    // window of 150, the last group shrinking from 80 to 50 leaves 157, so the first one is tried
    // next.
    for (size_t i = bars.size(); i-- > 0 && right > Width() && manager_;) {
      if (!bars[i]->Collapsible) continue;
      const size_t shown = shown_.size();
      const int narrow = layout_collapsed(*bars[i], 0, 0);
      // This was a trial at the origin to learn the width. The button joins shown_ in the placing
      // loop below, in its proper order.
      shown_.resize(shown);
      // A group no wider than its button gains nothing by collapsing and stays whole.
      if (narrow >= widths[i]) continue;
      right -= widths[i] - narrow;
      widths[i] = narrow;
      collapsed_.push_back(bars[i]);
    }
    int left = 4;
    for (TdxBar* bar : bars) {
      const bool collapsed = group_collapsed(bar);
      const int width = collapsed ? layout_collapsed(*bar, left, y + 3) : layout_group(*bar, left, y + 3);
      // No caption for a collapsed group, or Paint() would write it over the button's own.
      groups_.push_back({Rect(left, y + 1, left + width, y + GROUP_AREA - 2), collapsed ? std::string() : bar->Caption});
      left += width + 3;
    }
    y += GROUP_AREA;
  }
  // Stored before the height is set: SetHeight() can lead to Resize(), which compares the width
  // with this and then does not lay out again.
  laid_width_ = Width();
  if (qat_below_) {
    layout_qat(y, 0);
    y += QAT_HEIGHT;
  }
  // Only the views that leave the ribbon are hidden: one that stays keeps the mouse
  // (its tip waits on), however often the ribbon is laid out.
  for (auto& [link, view] : views_)
    if (std::find(shown_.begin(), shown_.end(), view) == shown_.end()) view->Hide();
  for (Link_View* v : shown_) v->Show();
  laying_out_ = false;
  if (Height() != y) SetHeight(y);
  Invalidate();
}

void TdxRibbon::Resize() {
  TCustomControl::Resize();
  // Another width may fit more or fewer groups whole.
  if (Width() != laid_width_ && !laying_out_) layout();
  Invalidate();
}

// Refreshes the item's views, hidden ones included, before the layout asks them for their
// preferred sizes. A tip showing for this item is filled and placed again.
void TdxRibbon::item_changed(TdxBarItem* item) {
  for (auto& [link, view] : views_)
    if (view->item() == item) view->refresh();
  // Visibility and captions move the other links.
  layout();
  if (tip_visible_ && tip_pending_ == item) show_item_tip(item);
}

// Removes what refers to an item that is going away: its views, its rows in the drop-downs of
// collapsed groups and a waiting tip. It does not lay out again. The destructor also uses it for
// the group buttons.
void TdxRibbon::item_destroyed(TdxBarItem* item) {
  for (auto it = views_.begin(); it != views_.end();) {
    if (it->second->item() == item) {
      std::erase(shown_, it->second);
      delete it->second;
      it = views_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [bar, group] : collapsible_) {
    if (std::find(group->items.begin(), group->items.end(), item) == group->items.end()) continue;
    group->button->ItemLinks.Remove(item);
    // Kept in step with the drop-down, so that take_links_of() does not compare against the
    // address of a destroyed item.
    std::erase(group->items, item);
  }
  if (tip_pending_ == item) tip_pending_ = nullptr;
}

// After this the ribbon works without a manager: texts use its own font and groups no longer
// collapse.
void TdxRibbon::manager_destroyed() {
  // Its items went with it or will not reach it again: no view may read them.
  for (auto& [link, view] : views_) delete view;
  views_.clear();
  shown_.clear();
  tip_pending_ = nullptr;
  manager_ = nullptr;
}

Link_View* TdxRibbon::view_of(const TdxBarItem* item) const {
  // The group's view before the toolbar's.
  Link_View* on_toolbar = nullptr;
  for (Link_View* v : shown_) {
    if (v->item() != item) continue;
    if (v->style() != Link_View::Style::glyph) return v;
    if (!on_toolbar) on_toolbar = v;
  }
  return on_toolbar;
}

Link_View* TdxRibbon::shown_view_of(const TdxBarItemLink* link) const {
  for (Link_View* v : shown_)
    if (&v->link() == link) return v;
  return nullptr;
}

// The manager's test for shortcuts: an enabled, visible item counts if it is in a visible group of
// the active tab, on the quick access toolbar or in the application menu. Items found only on
// other tabs do not. Collapsed groups and a minimised ribbon make no difference, since the bars
// are asked and not the views.
bool TdxRibbon::reachable(const TdxBarItem& item) const {
  if (!item.Enabled() || !item.Visible()) return false;
  const auto in_bar = [&item](const TdxBar* bar) { return bar && bar->Visible && bar->ItemLinks.Holds(&item); };
  if (active_)
    for (const TdxBar* bar : active_->Groups)
      if (in_bar(bar)) return true;
  if (QuickAccessToolbar && QuickAccessToolbar->ItemLinks.Holds(&item)) return true;
  if (ApplicationMenu) {
    if (ApplicationMenu->ItemLinks.Holds(&item)) return true;
    if (std::find(ApplicationMenu->Buttons.begin(), ApplicationMenu->Buttons.end(), &item) !=
        ApplicationMenu->Buttons.end())
      return true;
  }
  return false;
}

// Gives the manager a screen position for something that belongs to the item: below its view on
// the ribbon, else to the right of its row in the open drop-down, else the ribbon's lower left
// corner.
TPoint TdxRibbon::anchor_of(const TdxBarItem& item) const {
  if (const Link_View* v = view_of(&item)) return v->ClientToScreen({0, v->Height()});
  if (manager_)
    if (const Bar_Popup* p = manager_->open_popup_window())
      if (const Link_View* v = p->view_of(&item)) return v->ClientToScreen({v->Width(), 0});
  return ClientToScreen({0, Height()});
}

void TdxRibbon::show_item_tip(const TdxBarItem* item) {
  // Also remembers which item the visible tip belongs to; item_changed() relies on it.
  tip_pending_ = item;
  if (!item || !item->ScreenTip) {
    hide_tip();
    return;
  }
  if (!tip_window_) tip_window_ = std::make_unique<TdxScreenTipWindow>();
  // Set before set_tip(), which measures the texts with this font.
  tip_window_->Font()->Assign(manager_ ? manager_->Font : *Font());
  const TdxBarScreenTip& tip = *item->ScreenTip;
  tip_window_->set_tip(tip.Header, tip.Description, tip.HeaderGlyph);
  // Below the ribbon, from the left edge of the item.
  const Link_View* v = view_of(item);
  const int x = v ? v->ClientToScreen({0, 0}).x : ClientToScreen({0, 0}).x;
  const TPoint at{x, ClientToScreen({0, Height()}).y + 2};
  tip_window_->SetBounds(at.x, at.y, tip_window_->Width(), tip_window_->Height());
  tip_window_->Show();
  tip_visible_ = true;
}

void TdxRibbon::hide_tip() {
  if (tip_window_ && tip_visible_) tip_window_->Hide();
  tip_visible_ = false;
}

// Shows a plain hint below a control. If hint_keeper is set, it supplies the window and may shift
// the position; when it supplies none, no hint appears. A control without a hint, or null, removes
// the present one.
void TdxRibbon::show_control_hint(const TControl* control) {
  if (!control || control->Hint().empty()) return hide_hint();
  const TPoint proposed = control->ClientToScreen({0, control->Height()});
  if (hint_keeper) {
    hint_window_ = hint_keeper->create_view(control->Hint(), "");
  } else {
    hint_window_ = std::make_unique<TdxScreenTipWindow>();
    hint_window_->set_tip("", control->Hint());
  }
  if (!hint_window_) return;
  const TPoint at = hint_keeper ? hint_keeper->hint_position(proposed) : proposed;
  hint_window_->SetBounds(at.x, at.y, hint_window_->Width(), hint_window_->Height());
  hint_window_->Show();
}

void TdxRibbon::hide_hint() { hint_window_.reset(); }

// Empty for a tab that is hidden or unknown.
TRect TdxRibbon::tab_rect(const TdxRibbonTab* tab) const {
  for (const auto& [t, r] : tab_rects_)
    if (t == tab) return r;
  return {};
}

// On a minimised ribbon a click on the active tab brings the groups back. A click on another tab
// switches to it and leaves the ribbon minimised.
void TdxRibbon::tab_clicked(TdxRibbonTab* tab) {
  if (!show_groups_ && tab == active_) return SetShowTabGroups(true);
  SetActiveTab(tab);
}

void TdxRibbon::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  // The right and bottom edges do not belong to a rectangle, so touching neighbours never both
  // match.
  const auto inside = [x, y](const TRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  if (inside(app_button_)) return open_application_menu();
  for (const auto& [tab, r] : tab_rects_) {
    if (!inside(r)) continue;
    // A double click on a tab minimises the ribbon or brings the groups back.
    if (shift & ssDouble) return SetShowTabGroups(!show_groups_);
    return tab_clicked(tab);
  }
}

// Builds the menu afresh for the item under the mouse; null means no link was hit, and the toolbar
// entries for a link are left out. The ribbon owns the result, which lives until the next call
// replaces it.
TPopupMenu* TdxRibbon::build_context_menu(const TdxBarItem* item) {
  context_menu_ = std::make_unique<TPopupMenu>(nullptr);
  TMenuItem* root = context_menu_->Items();
  const auto add = [&](const std::string& caption, TNotifyEvent click) {
    auto* m = new TMenuItem(root);
    m->Caption = caption;
    m->OnClick = std::move(click);
    root->Add(m);
    return m;
  };
  if (item && QuickAccessToolbar) {
    auto* target = const_cast<TdxBarItem*>(item);
    // Offers the one step that makes sense: remove an item the toolbar holds, add one it does not.
    if (QuickAccessToolbar->ItemLinks.Holds(item)) {
      add(dx_resource_string("dxSBAR_REMOVEFROMQAT"), [this, target](TObject*) {
        QuickAccessToolbar->ItemLinks.Remove(target);
        changed();
      });
    } else {
      add(dx_resource_string("dxSBAR_ADDTOQAT"), [this, target](TObject*) {
        QuickAccessToolbar->ItemLinks.Add(target);
        changed();
      });
    }
    add("-", nullptr);
  }
  if (QuickAccessToolbar) {
    add(dx_resource_string(qat_below_ ? "dxSBAR_SHOWABOVERIBBON" : "dxSBAR_SHOWBELOWRIBBON"),
        [this](TObject*) { SetQuickAccessBelow(!qat_below_); });
    add("-", nullptr);
  }
  TMenuItem* minimise = add(dx_resource_string("dxSBAR_MINIMIZERIBBON"), [this](TObject*) {
    SetShowTabGroups(!show_groups_);
  });
  minimise->Checked = !show_groups_;
  return context_menu_.get();
}

// The position is in the ribbon's own coordinates, so it is compared with the bounds of the shown
// views to find the item.
bool TdxRibbon::qt_context_menu(int x, int y) {
  const TdxBarItem* under = nullptr;
  for (const Link_View* v : shown_)
    if (x >= v->Left() && x < v->Left() + v->Width() && y >= v->Top() && y < v->Top() + v->Height()) under = v->item();
  TPopupMenu* menu = build_context_menu(under);
  const TPoint at = ClientToScreen({x, y});
  menu->Popup(at.x, at.y);
  return true;
}

// ---- keyboard ------------------------------------------------------------------

std::vector<TdxRibbon::Key_Stop> TdxRibbon::key_stops() const {
  // Made anew for each use, because any layout can change the views. The order is the application
  // button, the visible tabs, then the links as layout() listed them, so a toolbar above the tabs
  // has its links before those of the groups.
  std::vector<Key_Stop> stops;
  if (ApplicationMenu) stops.push_back({true, nullptr, nullptr});
  for (const auto& [tab, r] : tab_rects_) stops.push_back({false, tab, nullptr});
  for (Link_View* v : shown_) {
    const TdxBarItem* item = v->item();
    // Spin edits are reached by Tab as edits; labels and bars do nothing.
    if (dynamic_cast<const TdxBarStatic*>(item) || dynamic_cast<const TdxBarSpinEdit*>(item) ||
        dynamic_cast<const TdxBarProgressItem*>(item) || !item->Enabled())
      continue;
    stops.push_back({false, nullptr, v});
  }
  return stops;
}

// Moves the keyboard mark from the old stop to the new one and announces it to screen readers. An
// empty stop just removes the mark. key_active_ must already be set, or the new stop is neither
// marked nor announced.
void TdxRibbon::set_key_focus(const Key_Stop& stop) {
  if (key_stop_.view) key_stop_.view->set_key_focused(false);
  key_stop_ = stop;
  if (key_active_ && stop.view) {
    stop.view->set_key_focused(true);
    // Screen readers follow the keyboard onto the link.
    QAccessibleEvent focus(stop.view->widget(), QAccessible::Focus);
    notify_accessibility(focus);
  } else if (key_active_ && (stop.tab || stop.application_button)) {
    // ... or onto the application button or a tab, the ribbon's first children.
    int child = ApplicationMenu ? 0 : -1;
    for (int i = 0; stop.tab && i < TabCount(); ++i) {
      if (tabs_[size_t(i)]->Visible()) ++child;
      if (tabs_[size_t(i)] == stop.tab) break;
    }
    QAccessibleEvent focus(widget(), QAccessible::Focus);
    focus.setChild(child);
    notify_accessibility(focus);
  }
  Invalidate();
}

void TdxRibbon::enter_keyboard() {
  if (!Showing()) return;
  QWidget* had = QApplication::focusWidget();
  // If the ribbon already has the focus, the control remembered earlier is kept as the one to go
  // back to.
  if (had != widget()) key_return_ = had;
  key_active_ = true;
  widget()->setFocus(Qt::ShortcutFocusReason);
  const std::vector<Key_Stop> stops = key_stops();
  Key_Stop on_tab{false, active_, nullptr};
  // Starts on the active tab. If that tab is hidden it starts on the first stop, and with no stops
  // at all nothing is marked.
  set_key_focus(std::find(stops.begin(), stops.end(), on_tab) != stops.end() ? on_tab
                : stops.empty()                                              ? Key_Stop{}
                                                                             : stops.front());
}

void TdxRibbon::leave_keyboard() {
  if (!key_active_) return;
  set_key_focus({});
  // Cleared before the focus moves: the FocusIn this causes passes through Key_Filter, which would
  // otherwise take it for the user's own move and call back here.
  key_active_ = false;
  if (key_return_) key_return_->setFocus(Qt::ShortcutFocusReason);
  else if (widget()->hasFocus()) widget()->clearFocus();
  key_return_ = nullptr;
  Invalidate();
}

void TdxRibbon::press_key_stop(const Key_Stop& stop) {
  if (stop.application_button) return open_application_menu();
  if (stop.tab) return tab_clicked(stop.tab);
  // The view is looked up by pointer among the shown ones first, so a stop that a later layout has
  // hidden is not pressed.
  if (stop.view && std::find(shown_.begin(), shown_.end(), stop.view) != shown_.end()) stop.view->press();
}

// Handles the keys while the ribbon has the keyboard. Left and Up step back, Right and Down
// forward, Tab either way depending on Shift. Setting key to 0 marks it as used; other keys are
// left as they came.
void TdxRibbon::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (!key_active_ || key == 0) return;
  const std::vector<Key_Stop> stops = key_stops();
  auto at = std::find(stops.begin(), stops.end(), key_stop_);
  const bool back = key == VK_LEFT || key == VK_UP || (key == VK_TAB && (shift & ssShift));
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_TAB: {
      if (stops.empty()) break;
      // If the current stop has disappeared, the first press goes to the first stop. Otherwise the
      // ends wrap: forward from the last leads to the first, back from the first to the last.
      if (at == stops.end()) at = stops.begin();
      else if (back) at = at == stops.begin() ? stops.end() - 1 : at - 1;
      else at = at + 1 == stops.end() ? stops.begin() : at + 1;
      set_key_focus(*at);
      break;
    }
    case VK_HOME:
    case VK_END:
      if (!stops.empty()) set_key_focus(key == VK_HOME ? stops.front() : stops.back());
      break;
    case VK_RETURN:
    case VK_SPACE:
      if (at != stops.end()) {
        const Key_Stop pressed = *at;
        press_key_stop(pressed);
        // What the press hid (a link of another step) leaves the focus on the active tab.
        const std::vector<Key_Stop> now = key_stops();
        // Asked again because the press itself may have ended the keyboard mode, for example by
        // moving the focus to another control.
        if (key_active_ && std::find(now.begin(), now.end(), pressed) == now.end())
          set_key_focus({false, active_, nullptr});
      }
      break;
    case VK_ESCAPE: leave_keyboard(); break;
    default: return;
  }
  key = 0;
}

// Draws from the rectangles layout() left behind and changes none of them; the links are child
// controls of their own. Text needs the clear brush and fills need the solid one, so the style is
// switched back and forth and must be set before each block.
void TdxRibbon::Paint() {
  TCanvas& c = *Canvas();
  c.Brush.Color = to_tcolor(colors_.background);
  c.FillRect(ClientRect());
  c.Font.Assign(manager_ ? manager_->Font : *Font());
  // The application button.
  c.Brush.Color = to_tcolor(colors_.caption_text);
  c.FillRect(app_button_);
  c.Font.Color = clWhite;
  c.Brush.Style = TBrushStyle::bsClear;
  TRect r = app_button_;
  c.DrawText(ApplicationButtonCaption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // Tabs: the active one opens into the group area.
  for (const auto& [tab, rect] : tab_rects_) {
    TRect t = rect;
    // On a minimised ribbon the active tab gets no filled background, only the bold caption, since
    // there is no group area for it to open into.
    if (tab == active_ && show_groups_) {
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = to_tcolor(colors_.group);
      t.bottom += 1;
      c.FillRect(t);
      c.Brush.Color = to_tcolor(colors_.frame);
      c.FrameRect(rect);
    }
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font.Color = to_tcolor(colors_.text);
    c.Font.Style = tab == active_ ? fsBold : 0u;
    TRect text = rect;
    c.DrawText(tab->Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c.Font.Style = 0;
  }
  if (show_groups_ && active_) {
    const int top = tab_row_top_ + TAB_ROW_HEIGHT;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = to_tcolor(colors_.group);
    c.FillRect(Rect(0, top, Width(), top + GROUP_AREA));
    for (const Group_Box& g : groups_) {
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = to_tcolor(colors_.group_border);
      c.FrameRect(g.bounds);
      c.Brush.Style = TBrushStyle::bsClear;
      c.Font.Color = to_tcolor(colors_.caption_text);
      // A strip 17 pixels high, ending one pixel above the bottom edge so that the group's frame
      // stays visible.
      TRect caption = Rect(g.bounds.left, g.bounds.bottom - GROUP_CAPTION - 1, g.bounds.right, g.bounds.bottom - 1);
      c.DrawText(g.caption, caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  if (QuickAccessToolbar && qat_band_.right > qat_band_.left) {
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = to_tcolor(colors_.frame);
    c.FrameRect(qat_band_);
  }
  // Marks the application button or a tab with a frame 2 pixels inside its edge. Links are marked
  // through set_key_focused() on their own view.
  if (key_active_ && (key_stop_.application_button || key_stop_.tab)) {
    TRect r = key_stop_.application_button ? app_button_ : tab_rect(key_stop_.tab);
    r = Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = to_tcolor(colors_.text);
    c.FrameRect(r);
  }
}

}  // namespace vcl
