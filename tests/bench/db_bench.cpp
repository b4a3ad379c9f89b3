// How fast the table engine reads and writes records (items/s = records per second), on a
// table of 100,000 records with character, numeric, date and logical fields:
// - ReadRecords: goTop, then every field of every record read and the next record skipped to;
// - WriteRecords: a character and a numeric field put on every record, written as it moves on;
// - AppendRecords: blank records appended under the header lock, one field put on each.
#include "platform/db_server.hpp"
#include "tests/db/table_bytes.hpp"
#include "tests/support/test_support.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace varo;
constexpr int recordCount = 100'000;

// A scratch world holding BENCH.DBF with recordCount records.
class BenchTable {
  public:
    BenchTable() {
        test::TableSpec spec;
        spec.fields = {{"NAME", 'C', 30},
                       {"NUMMER", 'N', 8},
                       {"BETRAG", 'N', 10, 2},
                       {"DATUM", 'D', 8},
                       {"AKTIV", 'L', 1}};
        spec.records.reserve(recordCount);
        char number[16];
        for (int i = 0; i < recordCount; ++i) {
            std::snprintf(number, sizeof number, "%8d", i);
            spec.records.push_back(test::padded("Name " + std::to_string(i), 30) + number +
                                   "   1234.50" + "20261217" + "T");
        }
        world_.writeFile("BENCH.DBF", test::tableBytes(spec));
    }
    std::string path() const { return world_.windowsPath() + "BENCH.DBF"; }

  private:
    test::ScratchWorld world_;
};

void ReadRecords(benchmark::State& state) {
    BenchTable bench;
    platform::DbServer table(bench.path());
    for (auto _ : state) {
        for (table.goTop(); !table.eof(); table.skip()) {
            for (int field = 1; field <= table.fieldCount(); ++field) {
                benchmark::DoNotOptimize(table.fieldGet(field));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(ReadRecords)->Unit(benchmark::kMillisecond);

void WriteRecords(benchmark::State& state) {
    BenchTable bench;
    platform::DbServer table(bench.path());
    const platform::DbValue name = std::string("Neuer Name");
    for (auto _ : state) {
        for (table.goTop(); !table.eof(); table.skip()) {
            table.fieldPut(1, name);
            table.fieldPut(2, static_cast<double>(table.recNo()));
        }
        table.commit();
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(WriteRecords)->Unit(benchmark::kMillisecond);

void AppendRecords(benchmark::State& state) {
    BenchTable bench;
    platform::DbServer table(bench.path());
    const platform::DbValue name = std::string("Angehaengt");
    for (auto _ : state) {
        table.append();
        table.fieldPut(1, name);
    }
    table.commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AppendRecords);

} // namespace
