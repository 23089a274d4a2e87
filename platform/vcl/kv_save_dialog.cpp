/*
 * Adds a check box to Qt's save dialog and keeps OpenAfterwards in step with it.
 */
#include "platform/vcl/kv_save_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

#include "platform/vcl/vcl_text.h"
#include "platform/win/codepage.h"

const char* const KV_save_dialog::CheckBoxCaption = "Otwórz w domyślnym programie"_cp;

void KV_save_dialog::prepare_qt_dialog(QFileDialog& dialog) {
  vcl::TSaveDialog::prepare_qt_dialog(dialog);
  // The box needs the dialog's own widgets: the desktop's dialog has no room for it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* box = new QCheckBox(vcl::to_qstring(CheckBoxCaption), &dialog);
  box->setObjectName(QStringLiteral("open_afterwards"));
  box->setChecked(OpenAfterwards);
  // The box is also the context object, so the connection ends with it; the lambda uses this until
  // then.
  QObject::connect(box, &QCheckBox::toggled, box, [this](bool on) { OpenAfterwards = on; });
  // rowCount() is the first free row, and a column span of -1 reaches the right edge.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(box, grid->rowCount(), 0, 1, -1);
  else if (dialog.layout()) dialog.layout()->addWidget(box);
}
