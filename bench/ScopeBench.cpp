// Benchmarks of the scope tracker.
//
//   zu_scope_bench --benchmark_filter=Scope
//
// The host parses again at every cursor move. A first Parse of a
// 10,000-line source reads it up to its end or its middle (the tracker is
// emptied before each, which drops its checkpoints); the parses after it
// resume from a checkpoint: BM_ScopeResumeInFunction moves the cursor one
// word at a time through a function near the end (or the middle) of the
// text, BM_ScopeResumeAfterEdit changes a byte of that function in place
// before each parse, as typing does.
// Source files named on the command line, after the benchmark's own
// options, are timed the same way: BM_ScopeResumeInFunction/NAME/... moves
// the cursor through the words of the first function body of 30 words or
// more after half (or 99 %) of the file, as the tracker finds the bodies,
// and BM_ScopeResumeAfterEdit also turns the body's first blank into a tab
// and back before each parse.
//
//   zu_scope_bench --benchmark_filter=Resume FILE...
//
// BM_HeaderScanOfSource runs the header scanner's text driver over the same
// text, for comparison. The "allocs" counter is the number of allocations
// of one parse, beside "records", the number of records it keeps.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <DataIO.h>

#include "ScopeSource.h"
#include "ZuPSourceFile.h"
#include "ZuParser.h"
#include "ZuWordScanner.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Counting replacements of the global allocation functions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
  free(p);
}

void operator delete(void* p, size_t) noexcept
{
  free(p);
}

namespace {

bool IsNameStartByte(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

const std::string& Source()
{
  static const std::string text = MakeScopeSource(10000);
  return text;
}

long CountRecords(const ZuPSourceFile& file)
{
  long records = file.functions.CountItems() + file.variables.CountItems() + file.blocks.CountItems();
  for (int32 i = 0; i < file.functions.CountItems(); ++i) {
    const ZuPFunction* f = static_cast<const ZuPFunction*>(file.functions.ItemAt(i));
    records += f->arguments.CountItems();
    // Blocks and their variables, without recursion into a deep tree.
    BList stack(f->blocks);
    while (!stack.IsEmpty()) {
      const ZuPBlock* b = static_cast<const ZuPBlock*>(stack.RemoveItem(stack.CountItems() - 1));
      records += 1 + b->variables.CountItems();
      stack.AddList(&b->blocks);
    }
  }
  return records;
}

void ParseUpTo(benchmark::State& state, double fraction, bool extended)
{
  const std::string& text = Source();
  const char* end = text.data() + static_cast<size_t>(text.size() * fraction);
  ZuPSourceFile file;
  file.SetExtendedScopes(extended);
  file.Parse(text.data(), end);  // warm up
  long allocations = 0;
  for (auto _ : state) {
    long before = gAllocations.load(std::memory_order_relaxed);
    file.Empty();
    file.Parse(text.data(), end);
    allocations = gAllocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(file.currentBlock);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(end - text.data()));
  state.counters["allocs"] = double(allocations);
  state.counters["records"] = double(CountRecords(file));
  state.counters["lines"] = 10000 * fraction;
}

void BM_ScopeParseToEnd(benchmark::State& state)
{
  ParseUpTo(state, 1.0, false);
}
BENCHMARK(BM_ScopeParseToEnd)->Unit(benchmark::kMicrosecond);

void BM_ScopeParseToMiddle(benchmark::State& state)
{
  ParseUpTo(state, 0.5, false);
}
BENCHMARK(BM_ScopeParseToMiddle)->Unit(benchmark::kMicrosecond);

void BM_ScopeParseToEndExtended(benchmark::State& state)
{
  ParseUpTo(state, 1.0, true);
}
BENCHMARK(BM_ScopeParseToEndExtended)->Unit(benchmark::kMicrosecond);

// The word starts of the body of the first function that begins after
// fraction of the text.
std::vector<size_t> WordsOfAFunction(const std::string& text, double fraction)
{
  size_t begin = text.find("\n{\n", static_cast<size_t>(text.size() * fraction));
  size_t end = text.find("\n}\n", begin);
  std::vector<size_t> words;
  for (size_t at = begin + 3; at < end; ++at) {
    if (IsNameStartByte(text[at]) && !IsNameStartByte(text[at - 1]))
      words.push_back(at + 1);
  }
  return words;
}

// Parses at each of the positions in turn, each resuming from the parse
// before it; with edited set, the byte there is swapped with the other
// one of a pair (' ' and '\t', or ' ' and 'x' in a comment) before each.
void Resume(benchmark::State& state, std::string text, const std::vector<size_t>& positions,
            bool extended, size_t edited, char other)
{
  ZuPSourceFile file;
  file.SetExtendedScopes(extended);
  file.Parse(text.data(), text.data() + positions.front());
  const char original = edited != std::string::npos ? text[edited] : 0;
  size_t i = 0;
  for (auto _ : state) {
    if (edited != std::string::npos)
      text[edited] = text[edited] == original ? other : original;
    file.Parse(text.data(), text.data() + positions[i]);
    benchmark::DoNotOptimize(file.currentBlock);
    if (++i == positions.size())
      i = 0;
  }
  state.counters["positions"] = double(positions.size());
  state.counters["line"] = double(1 + std::count(text.begin(), text.begin() + long(positions.front()), '\n'));
  state.counters["bytes"] = double(text.size());
}

void Resume(benchmark::State& state, double fraction, bool extended, bool edit)
{
  const std::string& text = Source();
  const std::vector<size_t> words = WordsOfAFunction(text, fraction);
  // A comment's byte in the function, changed back and forth.
  const size_t comment = text.find("//", words.front()) + 2;
  Resume(state, text, words, extended, edit ? comment : std::string::npos, 'x');
}

// The positions one byte into each word of the first function body after
// fraction of the text that holds 30 words or more (at most 300 of them),
// as the tracker finds the bodies; none when there is no such body.
std::vector<size_t> WordsOfAFunction(const std::string& text, double fraction, bool extended)
{
  ZuPSourceFile file;
  file.SetExtendedScopes(extended);
  std::vector<size_t> words;
  uint32 function = 0;
  for (size_t at = static_cast<size_t>(text.size() * fraction); at + 1 < text.size(); ++at) {
    if (!IsNameStartByte(text[at]) || (at > 0 && IsNameStartByte(text[at - 1])))
      continue;
    file.Parse(text.data(), text.data() + at + 1);
    const bool inside = file.currentBlock != nullptr && file.currentBlock->function != nullptr;
    if (!inside || file.currentBlock->function->begin != function) {
      if (words.size() >= 30)
        return words;
      words.clear();
      if (!inside)
        continue;
      function = file.currentBlock->function->begin;
    }
    words.push_back(at + 1);
    if (words.size() == 300)
      return words;
  }
  return words.size() >= 30 ? words : std::vector<size_t>();
}

void RegisterFile(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string text = read.str();
  const char* slash = strrchr(path, '/');
  const std::string name = slash != nullptr ? slash + 1 : path;
  for (int percent : {50, 99}) {
    for (bool extended : {false, true}) {
      const std::vector<size_t> words = WordsOfAFunction(text, percent / 100.0, extended);
      if (words.empty()) {
        fprintf(stderr, "zu_scope_bench: no function body after %d%% of %s\n", percent, path);
        continue;
      }
      const size_t blank = text.find(' ', words.front());
      const std::string args = "/" + name + "/" + std::to_string(percent) + "/" + (extended ? "1" : "0");
      benchmark::RegisterBenchmark(("BM_ScopeResumeInFunction" + args).c_str(),
                                   [=](benchmark::State& state) {
                                     Resume(state, text, words, extended, std::string::npos, 0);
                                   })->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("BM_ScopeResumeAfterEdit" + args).c_str(),
                                   [=](benchmark::State& state) {
                                     Resume(state, text, words, extended, blank, '\t');
                                   })->Unit(benchmark::kMicrosecond);
    }
  }
}

void BM_ScopeResumeInFunction(benchmark::State& state)
{
  Resume(state, state.range(0) / 100.0, state.range(1) != 0, false);
}
BENCHMARK(BM_ScopeResumeInFunction)->ArgsProduct({{50, 99}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_ScopeResumeAfterEdit(benchmark::State& state)
{
  Resume(state, state.range(0) / 100.0, state.range(1) != 0, true);
}
BENCHMARK(BM_ScopeResumeAfterEdit)->ArgsProduct({{50, 99}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The word scan alone, with the tracker's rules: the floor of a parse.
void BM_ScopeWordsOnly(benchmark::State& state)
{
  const std::string& text = Source();
  ZuScanRules rules;
  rules.nameRunsPastEnd = rules.stopAtOpeningBrace = rules.commentIgnoresEnd = true;
  rules.textStart = text.data();
  size_t words = 0;
  for (auto _ : state) {
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    const char* word;
    size_t length;
    bool isSeparator;
    words = 0;
    while (zu_scan::NextWord(rules, &cursor, end, &word, &length, &isSeparator))
      ++words;
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["words"] = double(words);
}
BENCHMARK(BM_ScopeWordsOnly)->Unit(benchmark::kMicrosecond);

void BM_HeaderScanOfSource(benchmark::State& state)
{
  const std::string& text = Source();
  for (auto _ : state) {
    BMallocIO io;
    ZuParser parser(&io);
    parser.Parse(text.data(), static_cast<unsigned>(text.size()), nullptr, 0);
    benchmark::DoNotOptimize(io.BufferLength());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HeaderScanOfSource)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      fprintf(stderr, "zu_scope_bench: unknown option %s\n", argv[i]);
      return 2;
    }
    RegisterFile(argv[i]);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
