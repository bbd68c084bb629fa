// The H.248 codec benchmark's messages and megaco's rates over them, for
// bench_mgco_codec and codec_profile. One corpus for both encodings: the
// text messages of tests/mgkit/corpus/text and tests/mgkit/ber_corpus (the
// commands, replies and descriptors a gateway and its controller exchange,
// in both token forms), kept where megaco both reads and writes them, and
// megaco's BER of those it writes in BER. Each side then runs the same
// messages. Needs escript and erlang-megaco; without them why says so.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "h248/codec/mgco_codec.h"
#include "testsupport/escript_oracle.h"

namespace codecbench {

struct Corpus {
  std::vector<std::string> textFiles, berFiles;  // what megaco keeps of each
  std::vector<std::string> text;                 // textFiles as written
  std::vector<std::string> ber;                  // megaco's BER of berFiles
  std::string why;                               // empty when loaded
};

// Text files of both corpus folders, sorted.
inline std::vector<std::filesystem::path> corpusFiles() {
  std::vector<std::filesystem::path> files = mgtest::filesIn(ZLQ_TEXT_CORPUS, "");
  for (const auto& p : mgtest::filesIn(ZLQ_BER_CORPUS, ".txt")) files.push_back(p);
  return files;
}

// The files megaco's escript named with this verdict.
inline std::vector<std::string> named(const std::vector<std::string>& out, const std::string& verdict) {
  std::vector<std::string> files;
  for (const mgtest::OracleLine& l : mgtest::verdicts(out))
    if (l.verdict == verdict) files.push_back(l.name);
  return files;
}

inline Corpus loadCorpus() {
  Corpus c;
  if (!mgtest::oracleAvailable(ZLQ_MEGACO_BER_ESCRIPT, "megaco")) {
    c.why = "escript or erlang-megaco missing";
    return c;
  }
  std::vector<std::string> args = {"usable"}, out;
  for (const auto& p : corpusFiles()) args.push_back(p.string());
  if (!mgtest::runEscript(ZLQ_MEGACO_BENCH_ESCRIPT, args, &out)) c.why = "megaco could not read the corpus";
  c.textFiles = named(out, "text");
  c.berFiles = named(out, "ber");
  for (const std::string& f : c.textFiles) c.text.push_back(mgtest::readWhole(f));

  // megaco's BER of the same messages, in the order of berFiles.
  mgtest::TempDir tmp;
  args = {"encode", tmp.path().string()};
  args.insert(args.end(), c.berFiles.begin(), c.berFiles.end());
  out.clear();
  if (!mgtest::runEscript(ZLQ_MEGACO_BER_ESCRIPT, args, &out)) c.why = "megaco could not write the corpus in BER";
  for (const std::string& f : c.berFiles)
    c.ber.push_back(mgtest::readWhole(tmp.path() / (std::filesystem::path(f).stem().string() + ".ber")));
  if (c.text.empty() || c.ber.empty()) c.why = "no message of the corpus is usable";
  return c;
}

// megaco's rate for what (text_decode, text_encode, ber_decode,
// ber_encode) over files, in messages a second; 0 when it failed.
inline double megacoRate(const std::string& what, const std::vector<std::string>& files) {
  std::vector<std::string> args = {"rate", what}, out;
  args.insert(args.end(), files.begin(), files.end());
  if (!mgtest::runEscript(ZLQ_MEGACO_BENCH_ESCRIPT, args, &out)) return 0;
  for (const mgtest::OracleLine& l : mgtest::verdicts(out))
    if (l.verdict == what) return std::atof(l.name.c_str());
  return 0;
}

// One message through the codec of enc's public entry points.
inline MgMgcoMsg* decode(mgkit::codec::Encoding enc, const std::string& m, mgkit::codec::CodecError* err) {
  const auto* data = reinterpret_cast<const U8*>(m.data());
  return enc == mgkit::codec::Encoding::Text ? mgkit::codec::decodeText(data, m.size(), err)
                                             : mgkit::codec::decodeBinary(data, m.size(), err);
}

inline bool encode(mgkit::codec::Encoding enc, const MgMgcoMsg& msg, std::string* out, mgkit::codec::CodecError* err) {
  return enc == mgkit::codec::Encoding::Text ? mgkit::codec::encodeText(msg, out, err)
                                             : mgkit::codec::encodeBinary(msg, out, err);
}

}  // namespace codecbench
