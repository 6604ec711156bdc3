// Benchmarks of the header scanner.
//
//   zu_scan_bench --benchmark_filter=.
//
// Rescan/AllChanged against FreshScan/Changed is the cost of a scan in
// which every stored class changes length, relative to scanning the same
// text into an empty library.
#include "ZuParser.h"
#include "ZuPNamesList.h"
#include "ZuWordScanner.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// One header of classes; extra adds members so that every record grows.
std::string MakeHeader(int file, int classes, int extra)
{
  std::string out = "// generated\n#ifndef H\n#define H\n";
  for (int c = 0; c < classes; ++c) {
    // File and class number make the name unique in the tree: class 2 of file 3 is C3_2. No header
    // therefore replaces another one's class, and a rescan meets the same names.
    std::string name = "C" + std::to_string(file) + "_" + std::to_string(c);
    out += "class " + name + " : public Base" + std::to_string(c % 5) + " {\npublic:\n";
    out += "  " + name + "(int a = 0, const char* s = NULL);\n  virtual ~" + name + "();\n";
    for (int m = 0; m < 8; ++m) {
      out += "  virtual status_t Method" + std::to_string(m) +
             "(const BMessage* message, int32 index, bool flag = false) const;\n";
    }
    out += "  int Inline() const { return fValue * 2; } // an inline body\n";
    out += "protected:\n  /* members */\n  int32 fValue, *fPointer, fArray[4];\n";
    // The extra members come last in the class, so its text up to here is the same with and
    // without them.
    for (int e = 0; e < extra; ++e)
      out += "  float fExtra" + std::to_string(e) + ";\n";
    out += "};\n\n";
  }
  return out + "#endif\n";
}

struct Tree {
  std::vector<std::string> files;
  size_t bytes = 0;
  // Builds all the text up front and adds up its length, which the benchmarks need for their bytes
  // per second.
  Tree(int count, int classes, int extra)
  {
    for (int f = 0; f < count; ++f) {
      files.push_back(MakeHeader(f, classes, extra));
      bytes += files.back().size();
    }
  }
};

const Tree& Original()
{
  // Built at the first call and then shared: 400 headers of 25 classes, 10000 classes in all.
  static const Tree tree(400, 25, 0);
  return tree;
}

const Tree& Changed()
{
  // Same files and class names as Original, with two more float members in each class, so each
  // stored class has a longer counterpart.
  static const Tree tree(400, 25, 2);
  return tree;
}

void ScanTree(BPositionIO& io, const Tree& tree, bool withPaths, int32 time)
{
  ZuParser parser(&io);
  for (size_t f = 0; f < tree.files.size(); ++f) {
    // The path depends on the file's number alone, so a second pass over the same library presents
    // the same files again.
    std::string path = "inc/h" + std::to_string(f) + ".h";
    const std::string& text = tree.files[f];
    parser.Parse(text.data(), static_cast<unsigned>(text.size()),
                 withPaths ? path.c_str() : nullptr, time);
  }
}

void BM_WordScan(benchmark::State& state)
{
  const std::string& text = Original().files[0];
  ZuScanRules rules;
  BString word;
  bool isSeparator;
  for (auto _ : state) {
    // ExtractWord moves the cursor through its address, so each round has to start again at the
    // front of the text.
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    size_t words = 0;
    while (zu_scan::ExtractWord(rules, word, &cursor, end, &isSeparator))
      ++words;
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WordScan);

// Takes the function and not the tree, so registering a benchmark does not build its headers.
void BM_FreshScan(benchmark::State& state, const Tree& (*tree)())
{
  for (auto _ : state) {
    // A new, empty library each round; with a kept one, the second round would already be a
    // rescan.
    BMallocIO io;
    ScanTree(io, tree(), true, 100);
    benchmark::DoNotOptimize(io.BufferLength());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tree().bytes));
}
BENCHMARK_CAPTURE(BM_FreshScan, Original, Original)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreshScan, Changed, Changed)->Unit(benchmark::kMillisecond);

// A second scan of unchanged headers: every file stops at its first class.
void BM_RescanUnchanged(benchmark::State& state)
{
  BMallocIO stored;
  // Filled once before the loop, so this first scan is not part of the measured time.
  ScanTree(stored, Original(), true, 100);
  for (auto _ : state) {
    state.PauseTiming();
    BMallocIO io;
    // Each round scans a copy of the stored library, made while the clock is stopped, so the
    // rounds all start from the same bytes.
    io.WriteAt(0, stored.Buffer(), stored.BufferLength());
    state.ResumeTiming();
    ScanTree(io, Original(), true, 100);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Original().bytes));
}
BENCHMARK(BM_RescanUnchanged)->Unit(benchmark::kMillisecond);

// Every stored class is parsed again and changes length.
void BM_RescanAllChanged(benchmark::State& state)
{
  BMallocIO stored;
  ScanTree(stored, Original(), true, 100);
  for (auto _ : state) {
    state.PauseTiming();
    // Without a fresh copy, the second round would find the changed classes already stored and
    // measure an unchanged rescan.
    BMallocIO io;
    io.WriteAt(0, stored.Buffer(), stored.BufferLength());
    state.ResumeTiming();
    ScanTree(io, Changed(), true, 200);
  }
  // Counts the changed text, as FreshScan/Changed does, so the two rates can be compared directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Changed().bytes));
}
BENCHMARK(BM_RescanAllChanged)->Unit(benchmark::kMillisecond);

void BM_AddNames(benchmark::State& state)
{
  std::vector<std::string> names;
  // 7919 is prime and divides neither size used, so each number below the count comes up once, in
  // scattered order: for 1000 names 0, 919, 838 and so on. The product is an int and would
  // overflow above some 271000 names.
  for (int i = 0; i < state.range(0); ++i)
    names.push_back("Name" + std::to_string((i * 7919) % state.range(0)));
  for (auto _ : state) {
    // The list starts empty each round; otherwise the names would already be in it from the second
    // round on.
    ZuPNamesList list;
    BMallocIO text;
    for (const std::string& n : names)
      list.AddName(n.c_str(), &text, ZU_NO_OFFSET);
    benchmark::DoNotOptimize(list.CountNames());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
// Two sizes a factor of 100 apart: the rate per name shows how the cost of adding grows with the
// list.
BENCHMARK(BM_AddNames)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
