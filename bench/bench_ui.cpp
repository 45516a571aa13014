// The finder's and the shared resource page's list fills against raw SQLite
// on the same file.
//
// A Resource.mdb of 100,000 rows, every one of the finder's type, with short
// names and keywords, is made beside this program for the run (the finder
// reads the database beside the host's executable) and removed afterwards;
// the program will not run when a Resource.mdb is there already.
//
// - BM_FinderFill: Query in a finder that runs on the offscreen platform:
//   the list emptied, then filled with every row (the keyword box is empty),
//   and the event loop run so that the view takes the rows and paints.
// - BM_PageFill: Query on the Icon tab of the shared database's sheet
//   (CSharedKestrum::Config), the page's list emptied and filled with every
//   row through the same list fill as the finder's, the event loop run.
// - BM_RecordsetWalk: the same rows walked through the framework's
//   Recordset alone, to show what of the fill is the recordset's.
// - BM_RawWalk, the lower bound: one prepared SELECT of the ID, NAME and
//   KEYWORD of the type's rows, the texts copied out.
//
// And the list's memory per row: how much the heap in use grew over one
// fill, divided by the rows listed.
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/ratio_reporter.h"
#include "bench/resource_file.h"
#include "afx/ui/wnd_p.h"
#include "kestrum/kestrum.h"
#include "kestrum/res/resource.h"

namespace {

constexpr int kRows = 100000;
constexpr int kContentBytes = 64;
constexpr double kBytesPerRowTarget = 256;

std::string g_path; // the database beside this program
double g_bytesPerRow = 0;

// A host's finder, with its Query in reach.
class CBenchFinder : public CAbstractFinder {
public:
    explicit CBenchFinder(CZELKestrum* pLib) : CAbstractFinder(pLib, 0) {}
    void Query() { OnBtnQuery(); }
    int Rows() const { return m_listRes.GetItemCount(); }
    void Empty() { m_listRes.DeleteAllItems(); }

protected:
    DWORD GetResourceType() override { return RESTYPE_ICON; }
};

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void BM_FinderFill(benchmark::State& state)
{
    CZELKestrum library;
    CBenchFinder finder(&library);
    QTimer::singleShot(0, [&] {
        for (auto _ : state) {
            finder.Query();
            QCoreApplication::processEvents();
        }
        const int rows = finder.Rows();
        state.counters["rows"] = rows;

        finder.Empty();
        QCoreApplication::processEvents();
        const size_t before = HeapInUse();
        finder.Query();
        QCoreApplication::processEvents();
        g_bytesPerRow = rows ? static_cast<double>(HeapInUse() - before) / rows : 0;
        state.counters["bytes_per_row"] = g_bytesPerRow;
        if (rows != kRows)
            state.SkipWithError("the finder did not list every row");
        finder.EndDialog(IDOK);
    });
    if (finder.DoModal() != IDOK)
        state.SkipWithError("the finder did not run");
}

// The page the sheet's current tab shows.
CWnd* CurrentPage(QWidget* sheet)
{
    auto* tabs = sheet->findChild<QTabWidget*>();
    if (!tabs || !tabs->currentWidget())
        return nullptr;
    for (QWidget* child : tabs->currentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (HWND hWnd = afx::internal::HandleOf(child))
            return CWnd::FromHandle(hWnd);
    }
    return nullptr;
}

void BM_PageFill(benchmark::State& state)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget* sheet = QApplication::activeModalWidget();
        CWnd* page = sheet ? CurrentPage(sheet) : nullptr;
        auto* query = page ? qobject_cast<QAbstractButton*>(afx::internal::WidgetOf(page->GetDlgItem(IDC_BTN_QUERY)))
                           : nullptr;
        if (!query) {
            state.SkipWithError("the sheet shows no page");
            if (sheet)
                sheet->close();
            return;
        }
        ran = true;
        auto* list = static_cast<CListCtrl*>(page->GetDlgItem(IDC_LIST_RES));
        for (auto _ : state) {
            query->click();
            QCoreApplication::processEvents();
        }
        state.counters["rows"] = list->GetItemCount();
        if (list->GetItemCount() != kRows)
            state.SkipWithError("the page did not list every row");
        sheet->close();
    });
    CSharedKestrum::Config();
    if (!ran)
        state.SkipWithError("the sheet did not run");
}

void BM_RawWalk(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, bench::kRawWalkSql, -1, &select, nullptr);
    for (auto _ : state) {
        if (bench::RawWalk(select, RESTYPE_ICON) != kRows)
            state.SkipWithError("rows missing");
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// What the recordset itself costs: the same walk over the same rows through
// the framework's Recordset, the three fields read as the fill reads them.
void BM_RecordsetWalk(benchmark::State& state)
{
    _RecordsetPtr pRecordset;
    pRecordset.CreateInstance(__uuidof(Recordset));
    pRecordset->Open(_variant_t("SELECT * FROM RESTABLE WHERE [TYPE]=2"),
                     _variant_t(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + g_path).c_str()), adOpenDynamic,
                     adLockOptimistic, adCmdText);
    FieldsPtr pFields = pRecordset->GetFields();
    FieldPtr pID = pFields->GetItem(_variant_t(0L));
    FieldPtr pName = pFields->GetItem(_variant_t(1L));
    FieldPtr pKeyword = pFields->GetItem(_variant_t(3L));
    for (auto _ : state) {
        int rows = 0;
        for (pRecordset->MoveFirst(); !pRecordset->GetadoEOF(); pRecordset->MoveNext()) {
            _variant_t id = pID->GetValue();
            _variant_t name = pName->GetValue();
            _variant_t keyword = pKeyword->GetValue();
            benchmark::DoNotOptimize(id.lVal);
            benchmark::DoNotOptimize(name.bstrVal);
            benchmark::DoNotOptimize(keyword.bstrVal);
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("rows missing");
    }
}

BENCHMARK(BM_FinderFill)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PageFill)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RecordsetWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitKestrumDLL();

    g_path = (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Resource.mdb").string();
    if (std::filesystem::exists(g_path)) {
        std::fprintf(stderr, "bench_ui: %s is there already; it is left as it is, and nothing is measured\n",
                     g_path.c_str());
        return 1;
    }
    bench::MakeResourceFile(g_path, kRows, [](int) { return RESTYPE_ICON; }, kContentBytes);

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string fill = "BM_FinderFill/min_time:2.000/real_time";
    const std::string page = "BM_PageFill/min_time:2.000/real_time";
    const std::string recordset = "BM_RecordsetWalk/min_time:2.000/real_time";
    const std::string raw = "BM_RawWalk/min_time:2.000/real_time";
    reporter.PrintRatios({{fill, raw, 3.0}, {page, raw, 3.0}});
    // How the ratio divides: what the recordset costs over the raw walk, and
    // what the finder adds to the recordset's walk (the filter, the texts,
    // the list and the view).
    if (reporter.Seconds(raw) > 0 && reporter.Seconds(recordset) > 0) {
        std::printf("of which: the recordset's walk %.2fx the raw walk; the fill %.2fx the recordset's walk\n",
                    reporter.Seconds(recordset) / reporter.Seconds(raw),
                    reporter.Seconds(fill) / reporter.Seconds(recordset));
    }
    std::printf("\nlist memory per row: %.0f bytes (target under %.0f) %s\n", g_bytesPerRow, kBytesPerRowTarget,
                g_bytesPerRow < kBytesPerRowTarget ? "" : "MISSED");
    benchmark::Shutdown();

    for (const char* tail : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(g_path + tail);
    return 0;
}
