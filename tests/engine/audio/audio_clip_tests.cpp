// Decoding into the one clip format, from files and memory, and refusing what is not audio.
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "tests/engine/audio/audio_test_util.h"

namespace tt {
namespace {

// WAV stores numbers with the low byte first: 44100 is hexadecimal AC44 and is written as 44 AC.
void Put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(v & 0xff), b.push_back(v >> 8); }
// The low half goes first as well, so 44100 becomes 44 AC 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xffff), Put16(b, v >> 16); }

// A 16-bit PCM WAV of a sine, the layout the game's sound tool writes.
std::vector<uint8_t> MakeWav(int rate, int channels, double seconds, double hz = 441) {
  // A frame is one sample for each channel: half a second at 44100 Hz gives 22050 frames.
  size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<uint8_t> b;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
  };
  // Two bytes per sample: 22050 stereo frames take 22050 x 2 x 2 = 88200 bytes.
  uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
  // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 gives 36, plus
  // the data.
  tag("RIFF"), Put32(b, 36 + dataBytes), tag("WAVE");
  // The order of the fields is fixed by the format. The sample rate lands at byte 24, which the
  // test for broken data relies on when it overwrites it.
  tag("fmt "), Put32(b, 16), Put16(b, 1), Put16(b, channels), Put32(b, rate), Put32(b, rate * channels * 2),
      Put16(b, channels * 2), Put16(b, 16);
  tag("data"), Put32(b, dataBytes);
  // All channels get the same value. The amplitude is 16000 of 32768, about 0.49, well above the
  // 0.3 that the decoding test asks for.
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      Put16(b, static_cast<uint16_t>(static_cast<int16_t>(16000 * std::sin(2 * M_PI * hz * i / rate))));
  return b;
}

// Encodes a mono sine with libvorbisenc so the Ogg path is tested without a committed file.
std::vector<uint8_t> MakeOgg(int rate, double seconds, double hz = 441) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, 1, rate, 0.4f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 7);
  std::vector<uint8_t> out;
  ogg_page og;
  ogg_packet op, hc, hcc;
  // A page is complete only with its header followed by its body. Both are copied at once because
  // libogg reuses the memory behind them.
  auto emit = [&] { out.insert(out.end(), og.header, og.header + og.header_len), out.insert(out.end(), og.body, og.body + og.body_len); };
  vorbis_analysis_headerout(&vd, &vc, &op, &hc, &hcc);
  // A Vorbis stream must begin with these three header packets in this order. Flushing them out
  // before any audio makes the sound start on a fresh page.
  ogg_stream_packetin(&os, &op), ogg_stream_packetin(&os, &hc), ogg_stream_packetin(&os, &hcc);
  while (ogg_stream_flush(&os, &og)) emit();
  int frames = static_cast<int>(seconds * rate);
  // Room for the whole sound in one piece. The buffer has one array per channel, so mono uses only
  // buf[0].
  float** buf = vorbis_analysis_buffer(&vd, frames);
  for (int i = 0; i < frames; ++i) buf[0][i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
  vorbis_analysis_wrote(&vd, frames);
  // Writing zero frames marks the end of the sound. Without it the encoder would keep waiting for
  // more input and hold back the last blocks.
  vorbis_analysis_wrote(&vd, 0);
  // Each block is analysed, handed to the bitrate stage and drained as packets; pages are emitted
  // as they fill up. The flush after the loop writes the last, partly filled page.
  while (vorbis_analysis_blockout(&vd, &vb) == 1) {
    vorbis_analysis(&vb, nullptr);
    vorbis_bitrate_addblock(&vb);
    while (vorbis_bitrate_flushpacket(&vd, &op)) {
      ogg_stream_packetin(&os, &op);
      while (ogg_stream_pageout(&os, &og)) emit();
    }
  }
  while (ogg_stream_flush(&os, &og)) emit();
  // Torn down in reverse, since the block refers to the encoder state and that state refers to the
  // info.
  ogg_stream_clear(&os), vorbis_block_clear(&vb), vorbis_dsp_clear(&vd), vorbis_comment_clear(&vc), vorbis_info_clear(&vi);
  return out;
}

// The process id keeps test runs in parallel from overwriting each other's files. It also becomes
// part of the clip's name, which the naming test takes into account.
std::filesystem::path WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto p = std::filesystem::temp_directory_path() / ("taletap_audio_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p;
}

struct FormatCase {
  const char* what;
  std::vector<uint8_t> bytes;
  double seconds;
};

TEST(AudioClip, DecodesEveryFormatToStereoAtTheMixerRate) {
  std::vector<FormatCase> cases = {
      {"wav 44.1k stereo", MakeWav(44100, 2, 0.5), 0.5},
      {"wav 22.05k mono", MakeWav(22050, 1, 1.0), 1.0},
      {"wav 48k stereo", MakeWav(48000, 2, 0.75), 0.75},
      {"ogg 44.1k mono", MakeOgg(44100, 1.0), 1.0},
      {"ogg 32k mono", MakeOgg(32000, 0.5), 0.5},
  };
  for (auto& c : cases) {
    std::string error;
    auto clip = AudioClip::LoadFromMemory("x", c.bytes.data(), c.bytes.size(), &error);
    ASSERT_TRUE(clip) << c.what << ": " << error;
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_NEAR(clip->length(), c.seconds, 0.01) << c.what;
    // The tone survives conversion at its pitch: 441 Hz crosses zero 882 times a second.
    std::vector<float> s(clip->data(), clip->data() + clip->samples() * 2);
    // Dividing by the length makes the cases comparable: half a second has about 441 crossings,
    // again 882 a second. The margin of 12 allows for the edges and for resampling.
    EXPECT_NEAR(testing::ZeroCrossings(s) / c.seconds, 882, 12) << c.what;
    // The sources peak near 0.5, so the lower bound rules out silence and the upper one a wrong
    // sample scale.
    EXPECT_GT(testing::Peak(s), 0.3f) << c.what;
    EXPECT_LE(testing::Peak(s), 1.01f) << c.what;
  }
}

TEST(AudioClip, LoadsFromFilesNamedAfterTheStem) {
  auto wav = WriteTemp("click.wav", MakeWav(44100, 1, 0.2));
  auto ogg = WriteTemp("theme.ogg", MakeOgg(44100, 0.3));
  auto a = AudioClip::LoadWav(wav);
  auto b = AudioClip::LoadOgg(ogg);
  auto c = AudioClip::Load(ogg);  // the content decides, not the call
  ASSERT_TRUE(a && b && c);
  // The clip is named after the file without folder or extension.
  EXPECT_EQ(a->name(), "taletap_audio_" + std::to_string(::getpid()) + "_click");
  EXPECT_NEAR(b->length(), 0.3, 0.01);
  std::string error;
  // LoadWav insists on its own format, while Load accepts the same file by its content.
  EXPECT_FALSE(AudioClip::LoadWav(ogg, &error));  // an Ogg file is not a WAV
  EXPECT_NE(error.find("not a WAV"), std::string::npos) << error;
  EXPECT_FALSE(AudioClip::Load("/nonexistent/sound.wav", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  std::filesystem::remove(wav), std::filesystem::remove(ogg);
}

TEST(AudioClip, RefusesBrokenDataWithAReason) {
  auto wav = MakeWav(44100, 2, 0.5);
  auto ogg = MakeOgg(44100, 0.5);
  std::vector<uint8_t> noise(4000);
  // A fixed formula and not random bytes, so the refusal can be repeated exactly: the data starts
  // 0, 138, 25.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
  std::vector<uint8_t> badRate = wav;
  std::memset(&badRate[24], 0, 4);  // sample rate 0
  // Sixty bytes keep the start of a genuine Ogg stream but stop within its headers, before any
  // sound.
  std::vector<uint8_t> oggHeaderOnly(ogg.begin(), ogg.begin() + 60);
  // A header claiming ~587 MHz (the converter was asked for a negative size) or 10 Hz.
  std::vector<uint8_t> absurdRate = wav, tinyRate = wav;
  const uint32_t huge = 587000000, tiny = 10;
  // Only the four bytes of the rate change, so the rest of the file stays well formed and the
  // refusal must come from the rate.
  std::memcpy(&absurdRate[24], &huge, 4);
  std::memcpy(&tinyRate[24], &tiny, 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"noise", noise}, {"zero rate wav", badRate}, {"wav header only", {wav.begin(), wav.begin() + 20}},
               {"cut ogg", oggHeaderOnly}, {"wav at 587 MHz", absurdRate}, {"wav at 10 Hz", tinyRate}};
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::LoadFromMemory("x", c.bytes.data(), c.bytes.size(), &error)) << c.what;
    // A refusal without a reason counts as a failure too.
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // No data at all is refused as well, and here the error argument is left out.
  EXPECT_FALSE(AudioClip::LoadFromMemory("x", nullptr, 0));
}

TEST(AudioClip, FromSamplesConvertsMonoAndOtherRates) {
  // A constant level makes the result easy to predict: 22050 samples at 22050 Hz last one second,
  // and resampling should leave the value at 0.25.
  std::vector<float> mono(22050, 0.25f);
  auto clip = AudioClip::FromSamples("m", mono.data(), mono.size(), 1, 22050);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 1.0, 0.01);
  // The output holds left and right in turn, so 20000 and 20001 are the two sides of frame 10000.
  // Equal values show that mono was copied to both.
  EXPECT_NEAR(clip->data()[20000], 0.25f, 0.01f);
  EXPECT_NEAR(clip->data()[20001], 0.25f, 0.01f);
  EXPECT_FALSE(AudioClip::FromSamples("bad", mono.data(), mono.size(), 3, 44100));
  // The call claims an hour, 158,760,000 frames, while the buffer holds 22050. The length must
  // therefore be refused before any sample is read.
  EXPECT_FALSE(AudioClip::FromSamples("long", mono.data(), 44100ull * 60 * 60, 1, 44100));
}

}  // namespace
}  // namespace tt
