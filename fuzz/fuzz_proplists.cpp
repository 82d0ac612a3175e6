// The property table's width lists (" 1215; 2000;"), header lists ("Job|Hours|") and format strings
// ("<Job|>Hours"), as a table edited outside the program may hold them.
#include "formprops/formproperties.h"
#include "fuzzinput.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/form.h"

#include <QApplication>

#include <cmath>

namespace {

// Kept for the whole run and never destroyed, so that nothing outlives the toolkit's statics at exit.
QApplication* g_app = nullptr;
tk::Form* g_form = nullptr;
tk::FlexGrid* g_grid = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    g_form = new tk::Form(QStringLiteral("FuzzForm"));
    g_grid = g_form->add<tk::FlexGrid>(QStringLiteral("Grid"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzzText(data, size);
    const int maxCount = size > 1 ? data[1] % 40 : 21;

    const QVector<std::optional<double>> widths = ParseWidthList(text, maxCount);
    FUZZ_ASSERT(widths.size() <= maxCount);
    QVector<double> numbers;
    for (const std::optional<double>& w : widths) {
        if (w) {
            FUZZ_ASSERT(std::isfinite(*w));
            numbers << *w;
        }
    }
    // A list as the program writes it reads back to the same numbers.
    const QVector<std::optional<double>> again = ParseWidthList(WidthListText(numbers), int(numbers.size()));
    FUZZ_ASSERT(again.size() == numbers.size());
    for (qsizetype i = 0; i < numbers.size(); ++i)
        FUZZ_ASSERT(again[i] && *again[i] == numbers[i]);
    LeadingNumber(text);

    const QStringList headers = ParseHeaderList(text, maxCount);
    FUZZ_ASSERT(headers.size() <= maxCount);

    g_grid->setCols(size > 2 ? data[2] % 30 : 2);
    g_grid->setRows(size > 3 ? data[3] % 5 : 2);
    g_grid->setFormatString(text);
    g_grid->formatString();
    for (int col = 0; col < g_grid->cols(); ++col) {
        FUZZ_ASSERT(g_grid->colAlignment(col) >= 0 && g_grid->colAlignment(col) <= 2);
        g_grid->textMatrix(0, col);
    }

    for (const QVariant& v : {QVariant(1234.5678), QVariant(-0.005), QVariant(1e300), QVariant(qint64(-7))})
        tk::DBGrid::formatValue(v, text);
    return 0;
}
