#pragma once
// The third wizard page: the estimate tree built from the typed rows of step 2, shown
// read-only in a tree grid, expanded on request of the ribbon and saved as WTE XML.
// The estimate is the document's; every entry from step 2 builds it anew.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/page_calls.h"
#include "convert/conversion_stages.h"
#include "kv/kvtxlib/ui/kv_forms.h"

class KV_tree_grid;
class Koszt_Node;
class Smp_Node;
struct Wizard_Document;
namespace vcl {
class TdxBarPopupMenu;
}

// Column ids of the step-3 grid.
enum Step3_Column : int {
  S3_LP = 0, S3_NR = 1, S3_CPV = 2, S3_KOD_IND = 3, S3_STWIOR = 4, S3_TYP = 5, S3_PODSTAWA = 6, S3_OPIS = 7,
  S3_JM = 8, S3_NORMA = 9, S3_ILOSC = 10, S3_ILOSC_JEDN = 11, S3_CENA = 12, S3_RMS = 13, S3_KROTNOSC = 14,
  S3_COLUMN_COUNT = 15,
};

// What changes from save to save. The program leaves them all empty (its own values);
// tests give the fixed ones of the conversion road.
using Step3_Save_Values = Wte_File_Values;

class TFormStep3 : public TTabForm, public Page_Calls {
public:
  TFormStep3(vcl::TComponent* owner, Wizard_Document& document);
  ~TFormStep3() override;

  // Builds the estimate anew from step 2's rows (the document's, or rows) and shows it.
  void fill();
  void fill(const Step2_Rows& rows);
  // "Zapisz jako xml" (Ctrl+S): asks for the file and writes the estimate there.
  void save(vcl::TObject* sender);
  // The tree grid's cell-data answer; the whole view is read-only.
  void GridSetData(vcl::TObject* sender, int col_id, int row, vcl::TRect& rect, long& cell_state, long& cell_type,
                   std::string& text, long& text_format, long& draw_flags, bool edited, void* grid_item);
  // Opens every level down to nodes of the type (2 chapters ... 6 positions).
  void expand_to_type(int node_type);
  // Opens the levels above depth; returns the deepest depth of the tree (0 when empty).
  int expand_to_depth(int depth);
  void FormShow(vcl::TObject* sender);
  void FormHide(vcl::TObject* sender);

  KV_tree_grid* Grid = nullptr;                  // owned as a component
  vcl::TdxBarPopupMenu* PopupMenu = nullptr;     // owned as a component
  Koszt_Node* estimate() const;
  // The step-2 revision the estimate was built from; -1 before the first build.
  long built_revision = -1;
  std::function<Step3_Save_Values()> save_values;  // empty: the program's own values

private:
  void expand_list(Smp_Node* first, int node_type);

  Wizard_Document& document_;
  bool initial_dir_given_ = false;   // the xml folder is offered the first time in a run only
};
