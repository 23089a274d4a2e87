#pragma once
// Plain types shared by the VCL-shaped classes: colours, rectangles, shift states,
// alignments, modal results and the closures that stand for VCL events. Events are
// closures: "assigned" means the std::function is not empty; the sender comes first.
#include <cstdint>
#include <functional>

namespace vcl {

class TObject;

// 0x00BBGGRR. A value with the top bit set is a system colour, its low byte the COLOR_*
// index (0x80000000 | index, or 0xFF000000 | index as later VCLs write it), resolved
// from Windows' standard scheme.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

inline constexpr uint8_t GetRValue(TColor c) { return c & 0xFF; }
inline constexpr uint8_t GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr uint8_t GetBValue(TColor c) { return (c >> 16) & 0xFF; }
inline constexpr TColor RGB(int r, int g, int b) {
  return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
// A system colour resolved to its RGB value from the application palette; other
// values come back as they are (clNone and clDefault included).
TColor ColorToRGB(TColor color);

struct TPoint {
  int x = 0, y = 0;
  bool operator==(const TPoint&) const = default;
};

// SIZE: an extent in pixels.
struct TSize {
  int cx = 0, cy = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
inline TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }

// Shift state bits.
enum : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};
using TShiftState = unsigned;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// Modal results (the Win32 button codes).
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

// Virtual key codes the windows test for.
enum : uint16_t {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
  VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
  VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
  VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2 = 0x71,
  VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F10 = 0x79, VK_F12 = 0x7B,
  VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
  // The keys of the main block that type punctuation (named after the US layout).
  VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
  VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
};

// Window messages that travel through Perform, PostMessage and WndProc. The layer
// sends the named ones to a control's WndProc at the moments Windows would; what the
// inherited WndProc does with each is its default handling, so an override that does
// not pass a message on swallows it. Parameters as in Win32 unless said otherwise.
enum : unsigned {
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,        // LParam: MAKELPARAM(width, height); default: Realign, OnResize
  WM_SETFOCUS = 0x0007,    // default: OnEnter when the focus came from another control
  WM_KILLFOCUS = 0x0008,
  WM_ERASEBKGND = 0x0014,  // a page that paints all of itself swallows it
  WM_NCPAINT = 0x0085,     // the frame, after each paint; WParam: a TCanvas* over the whole
                           // control, valid during the call (0 when sent by hand: repaint)
  WM_GETDLGCODE = 0x0087,  // WParam: the key asked about; Result: DLGC_* bits
  WM_KEYDOWN = 0x0100,     // WParam: key, zeroed by a handler that takes it; LParam: shift state
  WM_KEYUP = 0x0101,       // as WM_KEYDOWN
  WM_CHAR = 0x0102,        // WParam: the Windows-1250 byte, zeroed or changed by KeyPress;
                           // posted or sent by hand, the character is also typed
  WM_MOUSEMOVE = 0x0200,   // WParam: MK_* keys; LParam: MAKELPARAM(x, y) in the receiver's client area
  WM_LBUTTONDOWN = 0x0201, // sent by hand, as WM_MOUSEMOVE: a memo puts its caret at the point
  WM_MOUSEWHEEL = 0x020A,  // WParam: MAKEWPARAM(MK_* keys, delta); LParam: MAKELPARAM(screen x, y);
                           // Result 1: handled
  WM_USER = 0x0400,
  CM_BASE = 0xB000,
  CM_FONTCHANGED = CM_BASE + 14,  // default: the font reaches the widget and the ParentFont children
  CM_MOUSEENTER = CM_BASE + 19,
  CM_MOUSELEAVE = CM_BASE + 20,   // 0xB014
  CM_INVALIDATE = CM_BASE + 52,   // default: the control is repainted later
  CM_MOUSEWHEEL = CM_BASE + 67,   // from WM_MOUSEWHEEL's default; default: DoMouseWheel
};

// WM_GETDLGCODE answers: the dialog keys a control takes itself.
enum : unsigned {
  DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4, DLGC_WANTCHARS = 0x80,
};

// Mouse key states of WM_MOUSEWHEEL.
enum : unsigned { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

inline constexpr uint16_t LOWORD(intptr_t v) { return uint16_t(uintptr_t(v) & 0xFFFF); }
inline constexpr uint16_t HIWORD(intptr_t v) { return uint16_t((uintptr_t(v) >> 16) & 0xFFFF); }
inline constexpr intptr_t MAKELPARAM(int low, int high) {
  return intptr_t(int32_t(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)));
}
inline constexpr intptr_t MAKEWPARAM(int low, int high) { return MAKELPARAM(low, high); }

struct TMessage {
  unsigned Msg = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheel_delta, TPoint mouse_pos, bool& handled)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& can_close)>;
using TMessageEvent = std::function<void(TMessage& msg, bool& handled)>;

}  // namespace vcl
