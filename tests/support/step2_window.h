#pragma once
// The program with the sample printout converted: its table on the step-2 page of a
// shown main window, the template "Standard" (it keeps every row of the sample).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/main_form.h"
#include "app/program_startup.h"
#include "app/wizard_pages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/view_table.h"
#include "support/program_window.h"

class Step2_Window_Test : public Program_Window_Test<> {
public:
  static constexpr int FIRST_ROW = 2;            // grid row of the first table row
  static constexpr int TEMPLATE_STANDARD = 19;   // the first template keeps no row of the sample

  void SetUp() override {
    Program_Window_Test::SetUp();
    pdf_config()->apply_template(TEMPLATE_STANDARD, form->step2_page());
    form->step1_page()->open_file(source_file("samples/kosztorys.pdf"));
    form->item("ButtonNext1")->Click();
    vcl::Application->ProcessMessages();
  }
  View_Table* view() const { return form->view_table(); }
  QWidget* viewport() const {
    return static_cast<QAbstractScrollArea*>(form->step2_page()->Grid->widget())->viewport();
  }
  void ctrl_click_row(int grid_row) {
    const vcl::TRect r = form->step2_page()->Grid->CellRect(0, grid_row);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }

  // Everything a user change or its undo could touch, as text, so that a difference
  // shows where it lies.
  std::string page_state() const {
    std::ostringstream out;
    PdfConfig* config = pdf_config();
    out << "template " << config->current_template << " options";
    for (auto b : config->opcje) out << ' ' << int(b);
    out << "\nboxes";
    for (vcl::TCheckBox* b : form->step2_page()->option_boxes) out << ' ' << b->Checked();
    out << "\nfilter";
    for (vcl::TCheckBox* b : form->step2_page()->filter_boxes) out << ' ' << b->Checked();
    out << " active " << form->step2_page()->filter_active << "\nhide " << form->step2_page()->CheckHideCols->Checked()
        << ' ' << config->cols_hidden << '\n';
    Step2_Columns& columns = form->step2_page()->columns();
    for (int c = 0; c < columns.count(); ++c)
      out << "col " << c << " type " << columns.column_type(c) << " checked " << columns.column(c).checked
          << " width " << form->step2_page()->Grid->ColWidths(c) << '\n';
    View_Table* v = view();
    if (!v) return out.str();
    out << "order";
    for (int p = 0; p < v->col_count(); ++p) out << ' ' << v->map_column(p);
    out << "\ngrid rows " << form->step2_page()->Grid->RowCount() << '\n';
    int i = 0;
    for (View_Row* r = v->first_root(); r; r = r->next_row(), ++i) {
      out << "row " << i << " [" << int(r->checked) << "]";
      for (int p = 0; p < v->col_count(); ++p) out << " |" << r->get_text(p);
      out << '\n';
    }
    return out.str();
  }
};
