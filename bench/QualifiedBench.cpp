// Records keyed by qualified name: storing, looking up by plain and by
// qualified name, and what the class extension adds to the file.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON
//   cmake --build build-bench --target zu_qualified_bench
//   build-bench/bench/zu_qualified_bench
//
// The library holds 2 x kNames classes: for each plain name Name_i a class
// at namespace scope (ns_j::Name_i, the preferred one) and a class nested in
// another (ns_j::Outer_i::Name_i), each with four methods and three members.
// BM_Store/* time storing them all into a new library in memory: keyed by
// qualified name with and without the extension (the difference in file_kB
// is what the extension adds), and by plain name alone, as the plain rules
// key records, where the second class of a name replaces the first.
// Counter file_kB: the size of the library that results.
#include "ZuClass.h"
#include "ZuClassExtension.h"
#include "ZuClassModel.h"
#include "ZuLibrary.h"
#include "ZuParser.h"

#include <DataIO.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kNames = 50000;

std::string Plain(unsigned i) { return "Name_" + std::to_string(i); }
std::string Space(unsigned i) { return "ns_" + std::to_string(i % 97); }

std::vector<ZuClassModel> Models()
{
  std::vector<ZuClassModel> models;
  models.reserve(2 * kNames);
  for (unsigned i = 0; i < kNames; ++i) {
    for (bool nested : {false, true}) {
      ZuClassModel model;
      model.name = Plain(i);
      model.qualifiedName = Space(i) + (nested ? "::Outer_" + std::to_string(i) : "") + "::" + model.name;
      model.kind = nested ? ZU_CLASSKIND_NESTED : 0;
      model.line = 10 + i;
      for (unsigned m = 0; m < 4; ++m) {
        ZuMethodModel method;
        method.line = model.line + 1 + m;
        method.qualifiers = m == 0 ? ZU_METHOD_CONST : 0;
        model.AddMethod(method, m % 3);
      }
      for (unsigned v = 0; v < 3; ++v) {
        ZuMemberModel member;
        member.line = model.line + 6 + v;
        model.members.push_back(member);
      }
      models.push_back(model);
    }
  }
  return models;
}

// The plain part of a record, as the record writer gives it: INFO, four
// methods with their arguments, three members and the strings.
std::string PlainRecord(const ZuClassModel& model)
{
  std::string strings;
  std::string methods;
  for (const ZuMethodModel& method : model.methods) {
    std::string data(12 + 16 * method.argumentCount, '\0');
    data[10] = static_cast<char>(method.argumentCount);
    data[11] = ZU_ZONE_PUBLIC;
    std::string chunk("\x48\x54\x45\x4D\0\0\0\0", 8);
    chunk[4] = static_cast<char>(8 + data.size());
    methods += chunk + data;
  }
  std::string members(4 + 12 * model.members.size(), '\0');
  members[0] = static_cast<char>(model.members.size());
  std::string info(20, '\0');
  for (int i = 4; i < 8; ++i)
    info[size_t(i)] = '\xFF';
  for (int i = 12; i < 16; ++i)
    info[size_t(i)] = '\xFF';
  strings = std::string("Draw\0canvas\0fState\0fFlags\0fTheme\0", 33);
  auto sub = [](const char* id, const std::string& data) {
    std::string chunk(id, 4);
    uint32 length = static_cast<uint32>(data.size() + 8);
    for (int i = 0; i < 4; ++i)
      chunk.push_back(static_cast<char>(length >> (8 * i)));
    return chunk + data;
  };
  std::string body = sub("OFNI", info) + sub("STEM", methods) + sub("SRVM", members) + sub("SRTS", strings);
  return sub("SALC", body);
}

enum Mode { kQualifiedWithExtension, kQualifiedWithoutExtension, kPlainNames };

void Store(Mode mode, BMallocIO* stream, const std::vector<ZuClassModel>& models)
{
  ZuParser parser(stream);
  for (const ZuClassModel& model : models) {
    std::string record = PlainRecord(model);
    if (mode != kPlainNames) {
      if (mode == kQualifiedWithExtension)
        zu_ext::AppendClassExtension(model, record);
      parser.StoreClass(model, record);
    } else {
      // The plain rules' keying: one record per plain name.
      ZuClassModel plain = model;
      plain.qualifiedName = model.name;
      plain.kind = 0;
      parser.StoreClass(plain, record);
    }
  }
}

void BM_Store(benchmark::State& state, Mode mode)
{
  std::vector<ZuClassModel> models = Models();
  off_t size = 0;
  for (auto _ : state) {
    BMallocIO stream;
    Store(mode, &stream, models);
    stream.GetSize(&size);
  }
  state.counters["file_kB"] = static_cast<double>(size) / 1024.0;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * models.size()));
}
BENCHMARK_CAPTURE(BM_Store, QualifiedWithExtension, kQualifiedWithExtension)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Store, QualifiedWithoutExtension, kQualifiedWithoutExtension)
  ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Store, PlainNamesOnly, kPlainNames)->Unit(benchmark::kMillisecond);

BMallocIO& KeyedLibrary()
{
  static BMallocIO* stream = [] {
    BMallocIO* io = new BMallocIO();
    Store(kQualifiedWithExtension, io, Models());
    return io;
  }();
  return *stream;
}

void BM_GetClass(benchmark::State& state, int which)
{
  ZuLibrary library(&KeyedLibrary(), nullptr);
  library.EndParse();
  std::vector<std::string> names;
  for (unsigned i = 0; i < kNames; i += 7) {
    if (which == 0)
      names.push_back(Plain(i));
    else if (which == 1)
      names.push_back(Space(i) + "::" + Plain(i));  // the preferred class
    else
      names.push_back(Space(i) + "::Outer_" + std::to_string(i) + "::" + Plain(i));
  }
  size_t i = 0;
  for (auto _ : state) {
    std::unique_ptr<ZuClass> c(library.GetClass(names[i++ % names.size()].c_str()));
    if (!c) {
      state.SkipWithError("class not found");
      break;
    }
    benchmark::DoNotOptimize(c->GetName());
  }
}
BENCHMARK_CAPTURE(BM_GetClass, PlainName, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetClass, QualifiedPreferred, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetClass, QualifiedNested, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
