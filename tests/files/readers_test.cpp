// The exported documents as real readers see them: GDAL's two KML drivers,
// GPSBabel and xmllint. A test skips, saying so, when its program is absent.
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "files/exports.h"
#include "files/file_io.h"
#include "tests/files/network_fixture.h"

namespace karvel {
namespace {

namespace fs = std::filesystem;

// The shell's own lookup answers with status 0 when the program is found. The name is joined
// without quotes, so callers pass plain program names.
bool have(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a fixed command line (only our own temporary paths in it) and gives its
// standard output; `status` receives the exit status.
std::string run(const std::string& command, int& status) {
  std::string out;
  // Error output is merged into the text, so a failing program's message appears in the test
  // report. A pipe that cannot be opened gives status -1 and an empty text.
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // pclose returns a wait status, not a bare exit code; 0 means a normal exit with code 0, and the
  // checks compare with nothing else.
  status = ::pclose(p);
  return out;
}

// Writes one small network as KML and as TROX into a temporary directory, then hands the files to
// external programs. What the programs report is compared with the shots still held in `net`, so
// the expected counts follow the network.
class RealReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/karvel_readers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    net = testing::small_network();
    // Added before the documents are written: the accent tests the encoding, and the angle
    // brackets must be escaped in the XML.
    net.stations.set("Entrée <sud>", {420, 620});
    net.segments.push_back({"0", "Entrée <sud>"});
    kml = dir + "/net.kml";
    write_text_file_atomically(kml, build_kml(net.state(), "ffe78c31", 3, std::nullopt, 12.5));
    trox = dir + "/net.trox";
    write_text_file_atomically(trox, build_trox(net.state(), 12.5, "21/12/2026"));
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir, kml, trox;
  testing::Network net;
};

// Expects one point for the entrance and one line for each shot, hence shots + 1 features. The
// whole report is printed on a failure.
void expect_features(const std::string& out, const std::string& driver, std::size_t shots) {
  EXPECT_NE(out.find("Feature Count: " + std::to_string(shots + 1)), std::string::npos) << out;
  EXPECT_NE(out.find(driver), std::string::npos) << out;
  // The Z is optional, so a geometry counts whether or not the report marks its altitude.
  const std::regex point("POINT( Z)? ?\\(");
  const std::regex line("LINESTRING( Z)? ?\\(");
  const auto count = [&](const std::regex& re) {
    return static_cast<std::size_t>(std::distance(std::sregex_iterator(out.begin(), out.end(), re), {}));
  };
  EXPECT_EQ(count(point), 1u) << out;
  EXPECT_EQ(count(line), shots) << out;
  // The names are searched without escapes, since the driver has already decoded the XML: "A&1",
  // not "A&amp;1".
  for (const char* name : {"Entrée", "0 vers 1", "1 vers 2", "1 vers A&1", "0 vers Entrée <sud>"})
    EXPECT_NE(out.find(name), std::string::npos) << name << "\n" << out;
}

TEST_F(RealReaders, GdalKmlDriver) {
  if (!have("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) absent";
  int status = 0;
  // Skipping the other driver picks this one (older ogrinfo has no -if).
  const std::string out = run("ogrinfo --config OGR_SKIP LIBKML -ro -al '" + kml + "'", status);
  ASSERT_EQ(status, 0) << out;
  expect_features(out, "using driver `KML'", net.segments.size());
}

TEST_F(RealReaders, GdalLibkmlDriver) {
  if (!have("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) absent";
  int status = 0;
  if (run("ogrinfo --formats", status).find("LIBKML") == std::string::npos)
    GTEST_SKIP() << "GDAL built without the LIBKML driver";
  // The reverse of the test above: with KML skipped, LIBKML is the driver left to open the file.
  const std::string out = run("ogrinfo --config OGR_SKIP KML -ro -al '" + kml + "'", status);
  ASSERT_EQ(status, 0) << out;
  expect_features(out, "using driver `LIBKML'", net.segments.size());
}

TEST_F(RealReaders, GpsBabel) {
  if (!have("gpsbabel")) GTEST_SKIP() << "gpsbabel absent";
  int status = 0;
  const std::string gpx = dir + "/net.gpx";
  const std::string out = run("gpsbabel -i kml -f '" + kml + "' -o gpx -F '" + gpx + "'", status);
  ASSERT_EQ(status, 0) << out;
  const std::string doc = read_whole_file(gpx);
  // Counts a tag in the raw text. "<trk>" cannot match "<trkpt ", and the space at the end of the
  // other two tags stands before their attributes.
  const auto count = [&](const std::string& tag) {
    std::size_t n = 0;
    for (std::size_t at = doc.find(tag); at != std::string::npos; at = doc.find(tag, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<wpt "), 1u) << doc;
  EXPECT_EQ(count("<trk>"), net.segments.size()) << doc;
  // A shot is a line with two ends, so each track has two points.
  EXPECT_EQ(count("<trkpt "), 2 * net.segments.size()) << doc;
  // Here the names keep their escapes, because the GPX file is searched as text and not through an
  // XML parser.
  for (const char* name : {"<name>Entrée</name>", "<name>1 vers A&amp;1</name>", "<name>0 vers Entrée &lt;sud&gt;</name>"})
    EXPECT_NE(doc.find(name), std::string::npos) << name << "\n" << doc;
}

TEST_F(RealReaders, XmllintFindsBothDocumentsWellFormed) {
  if (!have("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) absent";
  int status = 0;
  std::string out = run("xmllint --noout '" + trox + "' '" + kml + "'", status);
  EXPECT_EQ(status, 0) << out;
  // The attribute values come back as stored, quotes and tabs included.
  net.stations.set("q\"t\tx", {430, 630});
  net.segments.push_back({"q\"t\tx", "0"});
  write_text_file_atomically(trox, build_trox(net.state(), 0, "21/12/2026"));
  // The shot just added is the last one written, so last() selects it.
  out = run("xmllint --xpath 'string(//Visee[last()]/@Dep)' '" + trox + "'", status);
  EXPECT_EQ(status, 0) << out;
  // Removes just the one line feed that ends the program's output, so that the name is compared
  // whole.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  EXPECT_EQ(out, "q\"t\tx");
}

}  // namespace
}  // namespace karvel
