// Reading drawings: every kind of image a scanner or an editor may produce comes
// out as 3 x 8-bit BGR of the same size, and what is not an image is refused with
// a French sentence.
#include "platform/image_io.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace karvel {
namespace {

// A minimal PNG writer (stored deflate blocks), enough to make the palette and
// grey-with-alpha images OpenCV's own encoder never writes.
std::uint32_t crc32(const std::string& data) {
  // The register starts with all bits set and is inverted at the end, as PNG's CRC requires.
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, the order PNG uses for its integers: 3 gives 00 00 00 03.
void put32(std::string& s, std::uint32_t v) {
  for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// The length counts the body alone, while the CRC covers the type and the body.
void chunk(std::string& png, const std::string& type, const std::string& body) {
  put32(png, static_cast<std::uint32_t>(body.size()));
  const std::string typed = type + body;
  png += typed;
  put32(png, crc32(typed));
}

// rows: one string of raw scanline bytes per row (without the filter byte).
std::string make_png(int w, int h, int bit_depth, int color_type, const std::vector<std::string>& rows,
                     const std::string& palette = "", const std::string& transparency = "") {
  std::string raw;
  // The leading zero byte is the row's filter type, none, so the row's bytes stand for themselves.
  for (const auto& r : rows) raw += '\0' + r;
  std::string z = "\x78\x01";
  // Adler-32 of the uncompressed bytes, filter bytes included; it closes the zlib stream below.
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t pos = 0;
  // A stored block holds at most 65535 bytes. 70000 raw bytes give one block of 65535 with flag 0,
  // then one of 4465 with flag 1, the mark of the last block. The loop body runs at least once, so
  // even empty data gets its final block.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? '\x01' : '\x00');
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    // The length is repeated with its bits inverted, low byte first; a decoder rejects the block
    // if the two disagree.
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z += raw.substr(pos, n);
    pos += n;
  } while (pos < raw.size());
  put32(z, (b << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, static_cast<std::uint32_t>(w));
  put32(ihdr, static_cast<std::uint32_t>(h));
  ihdr += static_cast<char>(bit_depth);
  ihdr += static_cast<char>(color_type);
  // Compression, filter and interlace methods, all zero.
  ihdr += std::string(3, '\0');
  chunk(png, "IHDR", ihdr);
  // The palette has to come before the transparency, and both before the pixel data.
  if (!palette.empty()) chunk(png, "PLTE", palette);
  if (!transparency.empty()) chunk(png, "tRNS", transparency);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

std::string encode(const cv::Mat& m, const std::string& ext) {
  std::vector<uchar> buf;
  EXPECT_TRUE(cv::imencode(ext, m, buf));
  return std::string(buf.begin(), buf.end());
}

TEST(DecodeDrawing, PaletteImageGivesItsColoursInBgrOrder) {
  // Palette: 0 = pure red, 1 = pure blue; 3 x 2 pixels, 8-bit indices.
  const std::string palette("\xFF\x00\x00\x00\x00\xFF", 6);
  // The rows hold zero bytes, so their length is given explicitly; a plain literal would stop at
  // the first one. They read red, blue, red and blue, blue, red.
  const std::string png = make_png(3, 2, 8, 3, {std::string("\x00\x01\x00", 3), std::string("\x01\x01\x00", 3)}, palette);
  const cv::Mat m = decode_drawing(png);
  ASSERT_EQ(m.type(), CV_8UC3);
  EXPECT_EQ(m.cols, 3);
  EXPECT_EQ(m.rows, 2);
  EXPECT_EQ(m.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));  // red
  EXPECT_EQ(m.at<cv::Vec3b>(0, 1), cv::Vec3b(255, 0, 0));  // blue
  EXPECT_EQ(m.at<cv::Vec3b>(1, 2), cv::Vec3b(0, 0, 255));
}

TEST(DecodeDrawing, GreyWithAlphaAndRgbWithAlphaDropTheAlpha) {
  // Grey + alpha (type 4): grey 200, fully transparent; the colour stays.
  const std::string ga = make_png(2, 1, 8, 4, {std::string("\xC8\x00\x10\xFF", 4)});
  const cv::Mat g = decode_drawing(ga);
  ASSERT_EQ(g.type(), CV_8UC3);
  // Alpha is 0 here, so blending over a background would have lost the 200.
  EXPECT_EQ(g.at<cv::Vec3b>(0, 0), cv::Vec3b(200, 200, 200));
  EXPECT_EQ(g.at<cv::Vec3b>(0, 1), cv::Vec3b(16, 16, 16));

  // Four rows of five columns, hence Size(5, 4) below: cv::Size takes the width first.
  cv::Mat bgra(4, 5, CV_8UC4, cv::Scalar(10, 20, 30, 0));
  const cv::Mat c = decode_drawing(encode(bgra, ".png"));
  ASSERT_EQ(c.type(), CV_8UC3);
  EXPECT_EQ(c.size(), cv::Size(5, 4));
  EXPECT_EQ(c.at<cv::Vec3b>(3, 4), cv::Vec3b(10, 20, 30));
}

TEST(DecodeDrawing, GreyTiffSixteenBitPngAndJpegBecomeThreeByteImages) {
  cv::Mat grey(7, 9, CV_8UC1, cv::Scalar(77));
  const cv::Mat t = decode_drawing(encode(grey, ".tiff"));
  ASSERT_EQ(t.type(), CV_8UC3);
  EXPECT_EQ(t.size(), cv::Size(9, 7));
  EXPECT_EQ(t.at<cv::Vec3b>(6, 8), cv::Vec3b(77, 77, 77));

  // 65535 comes out as 255, and 32768, which is 128 x 256, as 128.
  cv::Mat deep(3, 4, CV_16UC3, cv::Scalar(65535, 0, 32768));
  const cv::Mat d = decode_drawing(encode(deep, ".png"));
  ASSERT_EQ(d.type(), CV_8UC3);
  EXPECT_EQ(d.size(), cv::Size(4, 3));
  EXPECT_EQ(d.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 128));

  cv::Mat colour(16, 16, CV_8UC3, cv::Scalar(0, 128, 255));
  // JPEG is lossy, so only type and size are checked; the BMP below is lossless and is compared
  // exactly.
  const cv::Mat j = decode_drawing(encode(colour, ".jpg"));
  ASSERT_EQ(j.type(), CV_8UC3);
  EXPECT_EQ(j.size(), cv::Size(16, 16));

  const cv::Mat b = decode_drawing(encode(colour, ".bmp"));
  EXPECT_EQ(b.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 128, 255));
}

TEST(DecodeDrawing, WhatIsNotAnImageIsRefusedInFrench) {
  const std::string good = encode(cv::Mat(20, 20, CV_8UC3, cv::Scalar(1, 2, 3)), ".png");
  // Nothing at all, plain text, a PNG cut in half, and a PNG signature with no chunk after it.
  for (const std::string& bytes : {std::string(), std::string("Ceci est un texte, pas une image.\n"),
                                   good.substr(0, good.size() / 2), std::string("\x89PNG\r\n\x1a\n", 8)}) {
    try {
      decode_drawing(bytes);
      // Does not stop the test, so the remaining inputs are still tried.
      ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
    } catch (const ImageLoadError& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
}

TEST(DecodeDrawing, JpegCutShortIsRefusedNotFilledWithGrey) {
  cv::Mat img(40, 60, CV_8UC3);
  // Noise compresses poorly, which leaves plenty of image data for the cuts below to remove.
  cv::randu(img, 0, 255);
  const std::string jpeg = encode(img, ".jpg");
  // The cut of two bytes below relies on the file ending with exactly this marker.
  ASSERT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
  // A private segment right after the start marker holding an end marker, as an
  // embedded thumbnail would: it must not pass for the end of the image.
  const std::string thumb_payload = std::string("\xFF\xD8 vignette \xFF\xD9", 14);
  std::string segment = "\xFF\xEF";
  segment += static_cast<char>(0);
  // The length field counts its own two bytes: 14 of payload + 2 = 16. The high byte above is
  // fixed at 0, so the payload must stay below 254 bytes.
  segment += static_cast<char>(thumb_payload.size() + 2);
  const std::string with_thumb = jpeg.substr(0, 2) + segment + thumb_payload + jpeg.substr(2);
  // The whole file must decode first, or the refusals below could come from the added segment
  // rather than from the cut.
  ASSERT_EQ(decode_drawing(with_thumb).size(), img.size());

  for (const std::string& whole : {jpeg, with_thumb}) {
    // The last cut removes only the end marker. In with_thumb the payload's own FF D9 survives
    // every cut, so merely finding those two bytes proves nothing.
    for (const std::size_t keep : {whole.size() / 2, whole.size() - 20, whole.size() - 2}) {
      try {
        decode_drawing(whole.substr(0, keep));
        ADD_FAILURE() << "accepted " << keep << " of " << whole.size() << " bytes";
      } catch (const ImageLoadError& e) {
        EXPECT_EQ(std::string(e.what()), "Le fichier JPEG est tronqué : la fin de l'image manque.");
      }
    }
  }
  // Bytes after the end marker (some editors pad files) change nothing.
  const cv::Mat padded = decode_drawing(jpeg + std::string(100, '\0'));
  // NORM_INF is the largest difference in any channel, so 0 means identical pixels.
  EXPECT_EQ(cv::norm(padded, decode_drawing(jpeg), cv::NORM_INF), 0.0);
}

class ReadDrawingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("karvel_image_io_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    const auto p = dir_ / name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // caller reads the path. Binary mode keeps the bytes unchanged.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::filesystem::path dir_;
};

TEST_F(ReadDrawingFile, ReadsTheFileWhateverItsNameSays) {
  // The content decides, not the extension; accents in the path are fine.
  const std::string png = encode(cv::Mat(3, 2, CV_8UC3, cv::Scalar(9, 8, 7)), ".png");
  const cv::Mat m = read_drawing(write("relevé topo.jpg", png));
  // Three rows of two columns, so the width is 2 and the height 3.
  EXPECT_EQ(m.size(), cv::Size(2, 3));
  EXPECT_EQ(m.at<cv::Vec3b>(2, 1), cv::Vec3b(9, 8, 7));
}

TEST_F(ReadDrawingFile, MissingFileAndTextFileNamedPngAreErrors) {
  EXPECT_THROW(read_drawing((dir_ / "absent.png").string()), ImageLoadError);
  EXPECT_THROW(read_drawing(write("notes.png", "pas une image")), ImageLoadError);
  EXPECT_THROW(read_drawing(dir_.string()), ImageLoadError);  // a folder
  try {
    // The first check above already requires the throw; this one looks only at the message, which
    // must name the file.
    read_drawing((dir_ / "absent.png").string());
  } catch (const ImageLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("absent.png"), std::string::npos);
  }
}

}  // namespace
}  // namespace karvel
