#include "tools/soundgen/effects.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "tools/soundgen/instruments.h"

namespace tt::soundgen {
namespace {

struct Hit {
  double time;
  int midi;
  double gate;
  Instrument inst;
  float gain = 1.f;
  float pan = 0.f;
};

Buffer Play(std::initializer_list<Hit> hits, uint64_t seed) {
  Buffer out;
  Rng rng(seed);
  for (const Hit& h : hits) out.AddMono(RenderNote(h.inst, NoteHz(h.midi), h.gate, 1.f, rng), Samples(h.time), h.gain, h.pan);
  return out;
}

Buffer WithRoom(Buffer dry, float wet, double room = 0.5, double damp = 0.5) {
  Buffer w = Reverb(dry, room, damp);
  dry.Add(w, 0, wet);
  return dry;
}

// A tone whose pitch and level follow functions of time: blips, sweeps, buzzes.
template <class Freq, class Amp>
std::vector<float> Sweep(double seconds, Osc::Shape shape, Freq freq, Amp amp) {
  std::vector<float> out(Samples(seconds));
  Osc osc(shape);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    out[i] = osc.Next(freq(t)) * static_cast<float>(amp(t));
  }
  return out;
}

double Rise(double t, double seconds) { return std::min(1.0, t / seconds); }

// Band-passed noise shaped by amp(t).
template <class Amp>
std::vector<float> Hiss(double seconds, double centre, double q, Rng& rng, Amp amp) {
  std::vector<float> out(Samples(seconds));
  Svf f;
  f.Set(centre, q);
  for (size_t i = 0; i < out.size(); ++i) {
    f.Run(rng.Noise());
    out[i] = f.band * static_cast<float>(amp(static_cast<double>(i) / kRate));
  }
  return out;
}

// ---- interface cues -------------------------------------------------------------------------

Buffer Click() {
  Buffer b;
  b.AddMono(Sweep(0.06, Osc::Sine, [](double t) { return 900 + 900 * std::exp(-t / 0.01); },
                  [](double t) { return Rise(t, 0.0015) * std::exp(-t / 0.012); }),
            0, 1.f, 0);
  Rng rng(11);
  b.AddMono(Hiss(0.01, 4000, 1.0, rng, [](double t) { return Rise(t, 0.0005) * std::exp(-t / 0.002); }), 0, 0.3f, 0);
  return b;
}

Buffer Pop() {
  Buffer b;
  b.AddMono(Sweep(0.12, Osc::Sine, [](double t) { return 380 + 1100 * (1 - std::exp(-t / 0.02)); },
                  [](double t) { return Rise(t, 0.002) * std::exp(-t / 0.03); }),
            0, 1.f, 0);
  return WithRoom(b, 0.3f, 0.3);
}

Buffer ScoreTick() {
  // Played at every step of a counting number: short and bright so rapid repeats stay clear.
  return Play({{0, 96, 0.02, Instrument::Wood, 0.7f}, {0, 103, 0.02, Instrument::Bell, 0.12f}}, 21);
}

Buffer ScoreStop() {
  return WithRoom(Play({{0, 84, 0.3, Instrument::Bell, 0.6f, -0.2f},
                        {0, 88, 0.3, Instrument::Bell, 0.5f, 0.2f},
                        {0, 91, 0.3, Instrument::Bell, 0.45f},
                        {0, 72, 0.2, Instrument::Marimba, 0.6f},
                        {0.06, 96, 0.2, Instrument::Bell, 0.2f, 0.4f}},
                       22),
                  0.5f, 0.55);
}

Buffer TimerTick(int midi) {
  Buffer b = Play({{0, midi, 0.03, Instrument::Wood, 1.f}}, 31);
  Rng rng(32);
  b.AddMono(Hiss(0.02, 2500, 1.5, rng, [](double t) { return Rise(t, 0.0005) * std::exp(-t / 0.004); }), 0, 0.4f, 0);
  return b;
}

Buffer ToastNotice() {
  return WithRoom(Play({{0, 79, 0.1, Instrument::Bell, 0.7f, -0.1f}, {0.09, 84, 0.2, Instrument::Bell, 0.8f, 0.1f}}, 41), 0.4f);
}

Buffer ToastError() {
  Buffer b;
  for (auto [at, midi] : {std::pair{0.0, 64}, std::pair{0.16, 60}}) {
    double hz = NoteHz(midi);
    auto note = Sweep(0.2, Osc::Square, [hz](double) { return hz; },
                      [](double t) { return Rise(t, 0.005) * std::exp(-t / 0.08); });
    OnePole lp(1400);  // a soft, muted buzz: clear but never harsh
    for (auto& v : note) v = lp.Low(v);
    b.AddMono(note, Samples(at), 0.8f, 0);
  }
  return WithRoom(b, 0.25f, 0.3);
}

Buffer ToastUnlock() {
  return WithRoom(Play({{0.00, 72, 0.1, Instrument::Pluck, 0.6f, -0.3f},
                        {0.06, 76, 0.1, Instrument::Pluck, 0.6f, -0.1f},
                        {0.12, 79, 0.1, Instrument::Pluck, 0.6f, 0.1f},
                        {0.18, 83, 0.1, Instrument::Pluck, 0.6f, 0.3f},
                        {0.24, 86, 0.3, Instrument::Bell, 0.6f, 0.f},
                        {0.24, 91, 0.3, Instrument::Bell, 0.25f, 0.3f}},
                       42),
                  0.45f);
}

Buffer Intro() {
  Buffer b = Play({{0.00, 72, 0.15, Instrument::Bell, 0.6f, -0.3f},
                   {0.10, 76, 0.15, Instrument::Bell, 0.6f, -0.1f},
                   {0.20, 79, 0.15, Instrument::Bell, 0.6f, 0.1f},
                   {0.30, 84, 0.5, Instrument::Bell, 0.7f, 0.3f},
                   {0.30, 60, 1.0, Instrument::Pad, 0.35f, -0.2f},
                   {0.30, 64, 1.0, Instrument::Pad, 0.3f, 0.2f},
                   {0.30, 67, 1.0, Instrument::Pad, 0.3f, 0.f},
                   {0.30, 48, 0.6, Instrument::Bass, 0.5f},
                   {0.45, 100, 0.1, Instrument::Bell, 0.15f, 0.5f},
                   {0.55, 103, 0.1, Instrument::Bell, 0.12f, -0.5f}},
                  51);
  return WithRoom(b, 0.5f, 0.6);
}

// ---- level cues ------------------------------------------------------------------------------

Buffer True() {
  return WithRoom(Play({{0, 79, 0.08, Instrument::Marimba, 0.8f},
                        {0, 91, 0.08, Instrument::Bell, 0.3f, -0.2f},
                        {0.1, 84, 0.3, Instrument::Marimba, 0.9f},
                        {0.1, 96, 0.3, Instrument::Bell, 0.35f, 0.2f}},
                       61),
                  0.4f);
}

Buffer False() {
  Buffer b;
  for (auto [at, midi] : {std::pair{0.0, 63}, std::pair{0.2, 57}}) {
    double hz = NoteHz(midi);
    auto note = Sweep(0.25, Osc::Saw, [hz](double t) { return hz * (1 - 0.02 * t); },
                      [](double t) { return Rise(t, 0.006) * std::exp(-t / 0.1); });
    OnePole lp(900);
    for (auto& v : note) v = lp.Low(v);
    b.AddMono(note, Samples(at), 1.f, 0);
  }
  return WithRoom(b, 0.25f, 0.3);
}

Buffer Coin() {
  Buffer b;
  for (auto [at, midi, len] : {std::tuple{0.0, 83, 0.07}, std::tuple{0.07, 88, 0.45}}) {
    double hz = NoteHz(midi);
    auto note = Sweep(len, Osc::Square, [hz](double) { return hz; }, [len](double t) {
      return Rise(t, 0.002) * (len < 0.1 ? 1.0 : std::exp(-t / 0.12)) * std::min(1.0, (len - t) / 0.004);
    });
    OnePole lp(5000);
    for (auto& v : note) v = lp.Low(v) * 0.5f;
    b.AddMono(note, Samples(at), 1.f, 0);
  }
  b.Add(Play({{0.07, 100, 0.2, Instrument::Bell, 0.2f, 0.3f}}, 71), 0);
  return WithRoom(b, 0.25f, 0.4);
}

Buffer Spin() {
  // A wheel's ratchet: ticks close together at first, spreading out as the wheel slows.
  Buffer b;
  Rng rng(81);
  double t = 0, gap = 0.045;
  int i = 0;
  while (t < 2.8) {
    float pan = static_cast<float>(0.3 * std::sin(t * 4));
    Buffer tick = Play({{0, i % 2 ? 93 : 91, 0.01, Instrument::Wood, 0.6f, pan}}, 82 + i);
    tick.AddMono(Hiss(0.015, 3000, 2, rng, [](double x) { return Rise(x, 0.0004) * std::exp(-x / 0.003); }), 0, 0.5f, pan);
    b.Add(tick, Samples(t), 1.f - static_cast<float>(t / 6));
    t += gap;
    gap *= 1.055;
    ++i;
  }
  // The whoosh of the spinning wheel, fading as it slows.
  b.AddMono(Hiss(2.8, 900, 0.7, rng, [](double x) { return Rise(x, 0.05) * std::exp(-x / 0.9); }), 0, 0.15f, 0);
  return WithRoom(b, 0.2f, 0.3);
}

Buffer Reward() {
  Buffer b;
  const int scale[] = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96, 98};
  for (int i = 0; i < 12; ++i) {
    float pan = static_cast<float>(-0.6 + 1.2 * i / 11.0);
    b.Add(Play({{0, scale[i], 0.12, Instrument::Bell, 0.45f, pan}}, 90 + i), Samples(i * 0.05));
  }
  b.Add(Play({{0.55, 60, 0.8, Instrument::Pad, 0.35f, -0.3f},
              {0.55, 64, 0.8, Instrument::Pad, 0.3f, 0.3f},
              {0.55, 67, 0.8, Instrument::Pad, 0.3f},
              {0.55, 84, 0.6, Instrument::Bell, 0.5f},
              {0.55, 48, 0.6, Instrument::Bass, 0.45f}},
             103),
        0);
  Rng rng(104);
  b.AddMono(Hiss(1.4, 9000, 0.8, rng, [](double x) { return Rise(x, 0.3) * std::exp(-x / 0.4); }), Samples(0.3), 0.08f, 0);
  return WithRoom(b, 0.5f, 0.6);
}

Buffer Win() {
  // A short fanfare: pick-up notes into a held major chord, doubled by bells, with a drum hit.
  Buffer b = Play({{0.00, 67, 0.1, Instrument::Brass, 0.5f},
                   {0.13, 72, 0.1, Instrument::Brass, 0.5f},
                   {0.26, 76, 0.1, Instrument::Brass, 0.5f},
                   {0.39, 79, 0.9, Instrument::Brass, 0.55f, 0.1f},
                   {0.39, 76, 0.9, Instrument::Brass, 0.4f, -0.2f},
                   {0.39, 72, 0.9, Instrument::Brass, 0.4f, 0.2f},
                   {0.39, 48, 0.9, Instrument::Bass, 0.6f},
                   {0.39, 60, 0.1, Instrument::Kick, 0.7f},
                   {0.39, 60, 0.1, Instrument::Snare, 0.3f},
                   {0.00, 91, 0.1, Instrument::Bell, 0.15f, -0.4f},
                   {0.13, 96, 0.1, Instrument::Bell, 0.15f, 0.4f},
                   {0.39, 100, 0.4, Instrument::Bell, 0.2f, 0.f}},
                  111);
  return WithRoom(b, 0.45f, 0.65);
}

Buffer Lose() {
  // Four sliding, muted notes, the last one wobbling away: the cartoon "wah wah wah waaah".
  Buffer b;
  const int notes[] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i) {
    double hz = NoteHz(notes[i]);
    bool last = i == 3;
    double len = last ? 1.1 : 0.36;
    auto note = Sweep(len, Osc::Saw,
                      [hz, last](double t) {
                        double vib = last ? 1 + 0.02 * std::sin(2 * kPi * 6 * t) * std::min(1.0, t / 0.2) : 1;
                        return hz * (1 - 0.012 * std::min(t, 0.3)) * vib;
                      },
                      [len](double t) { return Rise(t, 0.03) * std::min(1.0, (len - t) / 0.15); });
    Svf lp;
    for (size_t k = 0; k < note.size(); ++k) {
      double t = static_cast<double>(k) / kRate;
      // The filter opens and closes like a plunger mute: that is the "wah".
      if (k % 16 == 0) lp.Set(hz * (1.5 + 3 * std::sin(kPi * std::min(1.0, t / std::min(len, 0.4)))), 2.0);
      lp.Run(note[k]);
      note[k] = lp.low;
    }
    b.AddMono(note, Samples(i * 0.4), 1.f, 0);
  }
  return WithRoom(b, 0.3f, 0.5);
}

Buffer Type() {
  // Keys of a typewriter: a sharp strike and the thump of the key bottoming out.
  Buffer b;
  Rng rng(121);
  double t = 0;
  for (int i = 0; i < 7; ++i) {
    float pan = static_cast<float>(rng.Range(-0.3, 0.3));
    double centre = rng.Range(2400, 3600);
    b.AddMono(Hiss(0.03, centre, 1.2, rng, [](double x) { return Rise(x, 0.0004) * std::exp(-x / 0.005); }), Samples(t), 0.9f, pan);
    b.AddMono(Sweep(0.04, Osc::Sine, [](double x) { return 180 + 120 * std::exp(-x / 0.005); },
                    [](double x) { return Rise(x, 0.001) * std::exp(-x / 0.012); }),
              Samples(t + 0.004), 0.5f, pan);
    t += rng.Range(0.085, 0.14);
  }
  return WithRoom(b, 0.15f, 0.2);
}

// ---- answer options ----------------------------------------------------------------------------

Buffer OptionAppear() {
  // The answer pictures arrive: a soft puff of air and three light bell notes climbing.
  Buffer b;
  Rng rng(131);
  b.AddMono(Hiss(0.25, 1800, 0.8, rng, [](double t) { return Rise(t, 0.08) * std::exp(-std::max(0.0, t - 0.08) / 0.05); }),
            0, 0.35f, 0);
  b.Add(Play({{0.05, 84, 0.06, Instrument::Bell, 0.45f, -0.3f},
              {0.11, 88, 0.06, Instrument::Bell, 0.45f, 0.f},
              {0.17, 91, 0.15, Instrument::Bell, 0.5f, 0.3f},
              {0.17, 79, 0.15, Instrument::Marimba, 0.4f}},
             132),
        0);
  return WithRoom(b, 0.35f, 0.4);
}

Buffer OptionPick() {
  // A finger on a picture: a round bubble pop with a wooden note under it.
  Buffer b;
  b.AddMono(Sweep(0.09, Osc::Sine, [](double t) { return 500 + 700 * (1 - std::exp(-t / 0.015)); },
                  [](double t) { return Rise(t, 0.0015) * std::exp(-t / 0.025); }),
            0, 0.9f, 0);
  b.Add(Play({{0.005, 76, 0.05, Instrument::Marimba, 0.6f}, {0.005, 88, 0.05, Instrument::Bell, 0.12f, 0.2f}}, 141), 0);
  return WithRoom(b, 0.2f, 0.3);
}

Buffer Magic() {
  // The ad ending: a wand's shimmer, a quick run of bells up two octaves over a glittering hiss.
  Buffer b;
  const int run[] = {72, 76, 79, 83, 84, 88, 91, 95, 96};
  for (int i = 0; i < 9; ++i) {
    float pan = static_cast<float>(0.6 * std::sin(i * 1.3));
    b.Add(Play({{0, run[i], 0.08, Instrument::Bell, 0.4f, pan}}, 150 + i), Samples(i * 0.045));
  }
  b.Add(Play({{0.42, 84, 0.7, Instrument::Pad, 0.3f, -0.2f},
              {0.42, 88, 0.7, Instrument::Pad, 0.25f, 0.2f},
              {0.42, 91, 0.7, Instrument::Pad, 0.25f},
              {0.42, 100, 0.4, Instrument::Bell, 0.25f, 0.3f}},
             160),
        0);
  Rng rng(161);
  b.AddMono(Hiss(1.1, 8000, 1.5, rng, [](double t) { return Rise(t, 0.4) * std::exp(-std::max(0.0, t - 0.4) / 0.25); }), 0,
            0.1f, 0);
  return WithRoom(b, 0.5f, 0.65);
}

// ---- shop, wheel, gifts ------------------------------------------------------------------------

Buffer CoinChink(uint64_t seed, int midi, float pan) {
  // One small coin: two bright inharmonic partials that ring briefly.
  Buffer b;
  Rng rng(seed);
  double hz = NoteHz(midi);
  for (auto [ratio, gain, decay] : {std::tuple{1.0, 0.6, 0.05}, std::tuple{2.76, 0.35, 0.03}, std::tuple{5.4, 0.15, 0.015}}) {
    double f = hz * ratio;
    b.AddMono(Sweep(0.2, Osc::Sine, [f](double) { return f; }, [decay](double t) { return Rise(t, 0.0008) * std::exp(-t / decay); }),
              0, static_cast<float>(gain), pan);
  }
  b.AddMono(Hiss(0.01, 6000, 1.0, rng, [](double t) { return Rise(t, 0.0003) * std::exp(-t / 0.002); }), 0, 0.25f, pan);
  return b;
}

Buffer Buy() {
  // A purchase: coins dropped in the till, then the bright "ka-ching" chord.
  Buffer b;
  b.Add(CoinChink(171, 93, -0.2f), 0);
  b.Add(CoinChink(172, 96, 0.2f), Samples(0.06));
  b.Add(Play({{0.14, 84, 0.35, Instrument::Bell, 0.5f, -0.2f},
              {0.14, 88, 0.35, Instrument::Bell, 0.45f, 0.2f},
              {0.14, 91, 0.35, Instrument::Bell, 0.4f},
              {0.14, 96, 0.3, Instrument::Bell, 0.25f, 0.3f},
              {0.14, 72, 0.25, Instrument::Marimba, 0.55f}},
             173),
        0);
  return WithRoom(b, 0.4f, 0.5);
}

Buffer Equip() {
  // An item set in the room: a soft wooden thud as it lands and a little sparkle on top.
  Buffer b;
  b.AddMono(Sweep(0.15, Osc::Sine, [](double t) { return 110 + 90 * std::exp(-t / 0.02); },
                  [](double t) { return Rise(t, 0.002) * std::exp(-t / 0.04); }),
            0, 0.9f, 0);
  b.Add(Play({{0.0, 67, 0.06, Instrument::Wood, 0.45f},
              {0.08, 86, 0.08, Instrument::Pluck, 0.4f, -0.2f},
              {0.13, 91, 0.2, Instrument::Bell, 0.35f, 0.2f}},
             181),
        0);
  return WithRoom(b, 0.3f, 0.4);
}

Buffer WheelStop() {
  // The wheel settles on a prize: its last two ratchet ticks, then a "ding-ding".
  Buffer b = Play({{0.0, 91, 0.01, Instrument::Wood, 0.5f, -0.1f},
                   {0.16, 93, 0.01, Instrument::Wood, 0.45f, 0.1f},
                   {0.36, 88, 0.15, Instrument::Bell, 0.6f, -0.15f},
                   {0.52, 93, 0.4, Instrument::Bell, 0.65f, 0.15f},
                   {0.52, 81, 0.3, Instrument::Marimba, 0.45f}},
                  191);
  return WithRoom(b, 0.45f, 0.55);
}

Buffer GiftOpen() {
  // A present opens: paper tearing upwards, a pop of the lid, and a bright chord with sparkles.
  Buffer b;
  Rng rng(201);
  auto tear = Sweep(0.35, Osc::Sine, [](double) { return 0.0; }, [](double) { return 0.0; });
  Svf f;
  for (size_t i = 0; i < tear.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    if (i % 32 == 0) f.Set(1200 + 5000 * t / 0.35, 1.2);
    // Paper crackles: noise gated by a jittery, rising level.
    float crackle = rng.Uniform() < 0.35 ? rng.Noise() : 0.f;
    f.Run(crackle);
    tear[i] = f.band * static_cast<float>(Rise(t, 0.05) * std::min(1.0, (0.35 - t) / 0.04));
  }
  b.AddMono(tear, 0, 0.7f, -0.1f);
  b.AddMono(Sweep(0.12, Osc::Sine, [](double t) { return 300 + 900 * (1 - std::exp(-t / 0.02)); },
                  [](double t) { return Rise(t, 0.002) * std::exp(-t / 0.03); }),
            Samples(0.34), 0.8f, 0);
  b.Add(Play({{0.40, 72, 0.6, Instrument::Bell, 0.45f, -0.3f},
              {0.40, 76, 0.6, Instrument::Bell, 0.4f, 0.3f},
              {0.40, 79, 0.6, Instrument::Bell, 0.4f},
              {0.40, 60, 0.7, Instrument::Pad, 0.3f},
              {0.40, 48, 0.5, Instrument::Bass, 0.4f},
              {0.50, 96, 0.1, Instrument::Bell, 0.18f, 0.5f},
              {0.58, 100, 0.1, Instrument::Bell, 0.15f, -0.5f},
              {0.66, 103, 0.1, Instrument::Bell, 0.12f, 0.3f}},
             202),
        0);
  return WithRoom(b, 0.45f, 0.6);
}

Buffer CoinsFly() {
  // A handful of coins flying to the counter: chinks scattered in time, pitch and place.
  Buffer b;
  Rng rng(211);
  double t = 0;
  for (int i = 0; i < 10; ++i) {
    int midi = 91 + static_cast<int>(rng.Range(0, 8));
    float pan = static_cast<float>(rng.Range(-0.6, 0.6));
    b.Add(CoinChink(212 + i, midi, pan), Samples(t), static_cast<float>(rng.Range(0.6, 1.0)));
    t += rng.Range(0.05, 0.1);
  }
  return WithRoom(b, 0.3f, 0.4);
}

// ---- panels ------------------------------------------------------------------------------------

Buffer Whoosh(bool up) {
  // A panel sliding in (rising) or away (falling): filtered air with a soft tone under it.
  Buffer b;
  Rng rng(up ? 221 : 222);
  const double len = 0.28;
  std::vector<float> air(Samples(len));
  Svf f;
  for (size_t i = 0; i < air.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = up ? t / len : 1 - t / len;
    if (i % 32 == 0) f.Set(500 + 2500 * x, 0.9);
    f.Run(rng.Noise());
    air[i] = f.band * static_cast<float>(std::sin(kPi * std::min(1.0, t / len)));
  }
  b.AddMono(air, 0, 0.8f, 0);
  b.AddMono(Sweep(len, Osc::Sine, [up, len](double t) { return up ? 300 + 400 * t / len : 700 - 400 * t / len; },
                  [len](double t) { return 0.3 * std::sin(kPi * std::min(1.0, t / len)); }),
            0, 0.5f, 0);
  return WithRoom(b, 0.2f, 0.3);
}

Buffer Locked() {
  // A tap on something not yet open: two muffled knocks, low and friendly, never a buzzer.
  Buffer b = Play({{0, 62, 0.03, Instrument::Wood, 0.8f}, {0.1, 57, 0.04, Instrument::Wood, 0.8f}}, 231);
  for (auto* ch : {&b.l, &b.r}) {
    OnePole lp(1800);
    for (auto& v : *ch) v = lp.Low(v);
  }
  return WithRoom(b, 0.15f, 0.2);
}

// ---- crowds ------------------------------------------------------------------------------------

Buffer Applause(uint64_t seed, double seconds, int people) {
  Buffer b;
  Rng rng(seed);
  for (int p = 0; p < people; ++p) {
    // Each person claps at their own pace and tone, joins a little late and stops a little early.
    double rate = rng.Range(3.5, 5.5);
    double centre = rng.Range(900, 2300);
    float pan = static_cast<float>(rng.Range(-0.8, 0.8));
    float gain = static_cast<float>(rng.Range(0.3, 1.0));
    double t = rng.Range(0, 0.3);
    double stop = seconds - rng.Range(0.2, 1.4);
    while (t < stop) {
      double fade = std::min(1.0, (stop - t) / 0.8);
      double decay = rng.Range(0.005, 0.012);
      b.AddMono(Hiss(0.06, centre * rng.Range(0.9, 1.1), 1.1, rng,
                     [decay](double x) { return Rise(x, 0.0005) * std::exp(-x / decay); }),
                Samples(t), gain * static_cast<float>(fade), pan);
      t += 1 / rate * rng.Range(0.85, 1.15);
    }
  }
  // The room behind the hands: a soft bed of low noise that swells and fades with them.
  b.AddMono(Hiss(seconds, 500, 0.5, rng,
                 [seconds](double x) { return Rise(x, 0.3) * std::min(1.0, (seconds - x) / 1.2); }),
            0, 0.25f, 0);
  // Heard from a few rows back: the hiss of the hands is softened above a few kilohertz.
  for (auto* ch : {&b.l, &b.r}) {
    OnePole a(6000), c(6000);
    for (auto& v : *ch) v = c.Low(a.Low(v));
  }
  b = WithRoom(b, 0.35f, 0.55, 0.5);
  b.FadeEdges(0.005, 0.3);
  return b;
}

Buffer Oohs(uint64_t seed, double seconds, int voices) {
  // A disappointed crowd: many voices on an "oo" vowel, rising a touch and then falling away.
  Buffer b;
  Rng rng(seed);
  for (int v = 0; v < voices; ++v) {
    bool low = rng.Uniform() < 0.55;
    double base = low ? rng.Range(110, 170) : rng.Range(200, 300);
    double start = rng.Range(0, 0.15);
    double len = seconds - start - rng.Range(0.1, 0.4);
    double fall = rng.Range(4, 7);  // semitones
    double vibRate = rng.Range(4.5, 6.5), vibPhase = rng.Uniform();
    // Formants of "oo" (a bit towards "oh" for the higher voices).
    double f1 = low ? 320 : 380, f2 = low ? 800 : 950, f3 = 2400;
    std::array<Svf, 3> formants;
    formants[0].Set(f1, 6), formants[1].Set(f2, 7), formants[2].Set(f3, 8);
    Osc glottis(Osc::Saw, rng.Uniform());
    std::vector<float> out(Samples(len));
    for (size_t i = 0; i < out.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      double x = t / len;
      double semis = 1.5 * std::sin(kPi * std::min(1.0, x / 0.35) / 2) - fall * std::max(0.0, (x - 0.25) / 0.75);
      double hz = base * std::pow(2.0, semis / 12) * (1 + 0.006 * std::sin(2 * kPi * (vibRate * t + vibPhase)));
      float src = glottis.Next(hz) + 0.3f * rng.Noise();
      for (auto& f : formants) f.Run(src);
      float y = formants[0].band + 0.5f * formants[1].band + 0.12f * formants[2].band;
      double env = std::sin(kPi / 2 * std::min(1.0, t / 0.18)) * std::min(1.0, (len - t) / 0.5);
      out[i] = y * static_cast<float>(env);
    }
    b.AddMono(out, Samples(start), static_cast<float>(rng.Range(0.5, 1.0)), static_cast<float>(rng.Range(-0.7, 0.7)));
  }
  b = WithRoom(b, 0.4f, 0.55, 0.5);
  b.FadeEdges(0.005, 0.2);
  return b;
}


// ---- ambiences: the quiet loops under a level's scene --------------------------------------------

constexpr double kAmbience = 24;  // seconds of every ambience loop
constexpr double kBedFade = 3;    // the bed's extra length, crossfaded over its own start

// A steady bed, rendered kBedFade seconds past the loop with equal-power fades at both ends, so
// folding the end over the start crossfades the bed into itself with no seam and no dip.
void AddBed(Buffer& b, std::vector<float> mono, float gain, float pan) {
  const size_t loop = Samples(kAmbience), fade = Samples(kBedFade);
  mono.resize(loop + fade, 0.f);
  for (size_t i = 0; i < fade; ++i) {
    double x = static_cast<double>(i) / static_cast<double>(fade);
    mono[i] *= static_cast<float>(std::sin(kPi / 2 * x));
    mono[loop + i] *= static_cast<float>(std::cos(kPi / 2 * x));
  }
  b.AddMono(mono, 0, gain, pan);
}

// Noise through a filter whose cutoff (low pass) or centre (band pass) and level follow time.
template <class Hz, class Amp>
std::vector<float> Wind(double seconds, bool band, double q, Rng& rng, Hz hz, Amp amp) {
  std::vector<float> out(Samples(seconds));
  Svf f;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    if (i % 32 == 0) f.Set(hz(t), q);
    f.Run(rng.Noise());
    out[i] = (band ? f.band : f.low) * static_cast<float>(amp(t));
  }
  return out;
}

// Folds the loop and leaves it ready: the room's tail wraps round to the start as on repeat.
Buffer CloseLoop(Buffer b, float wet, double room) {
  b = WithRoom(std::move(b), wet, room, 0.5);
  b.FoldLoop(Samples(kAmbience));
  return b;
}

std::vector<float> Chirp(double len, double from, double to, double wobble, Rng& rng) {
  double rate = rng.Range(35, 60);
  return Sweep(len, Osc::Sine,
               [=](double t) {
                 double x = t / len;
                 return (from + (to - from) * x * x) * (1 + wobble * std::sin(2 * kPi * rate * t));
               },
               [len](double t) {
                 double e = std::sin(kPi * std::min(1.0, t / len));
                 return e * e;
               });
}

Buffer AmbPark() {
  // A sunny park: a breeze in the trees and small birds calling here and there.
  Buffer b;
  Rng rng(301);
  const double span = kAmbience + kBedFade;
  for (float pan : {-0.6f, 0.6f})
    AddBed(b, Wind(span, false, 0.7, rng, [](double t) { return 700 + 300 * std::sin(2 * kPi * t / 8); },
                   [](double t) { return 0.7 + 0.3 * std::sin(2 * kPi * t / 12 + 1); }),
           0.5f, pan);
  for (double t = rng.Range(0.2, 1.0); t < kAmbience; t += rng.Range(1.2, 3.2)) {
    // One bird's phrase: two to five quick chirps around its own pitch.
    double base = rng.Range(2600, 4200);
    float pan = static_cast<float>(rng.Range(-0.8, 0.8));
    float gain = static_cast<float>(rng.Range(0.08, 0.16));
    int chirps = 2 + static_cast<int>(rng.Range(0, 4));
    double at = t;
    for (int c = 0; c < chirps; ++c) {
      double len = rng.Range(0.05, 0.11);
      double from = base * rng.Range(0.9, 1.1), to = base * rng.Range(1.1, 1.45);
      b.AddMono(Chirp(len, from, to, 0.04, rng), Samples(at), gain, pan);
      at += len + rng.Range(0.03, 0.08);
    }
  }
  return CloseLoop(std::move(b), 0.25f, 0.6);
}

Buffer AmbNight() {
  // A warm night outdoors: crickets at two pitches, a low wind, and now and then an owl.
  Buffer b;
  Rng rng(311);
  const double span = kAmbience + kBedFade;
  for (float pan : {-0.5f, 0.5f})
    AddBed(b, Wind(span, false, 0.6, rng, [](double) { return 350; },
                   [](double t) { return 0.8 + 0.2 * std::sin(2 * kPi * t / 6); }),
           0.45f, pan);
  for (auto [hz, pan, every] : {std::tuple{4400.0, -0.5f, 0.52}, std::tuple{5100.0, 0.45f, 0.61}}) {
    for (double t = rng.Range(0, 0.3); t < kAmbience; t += every * rng.Range(0.92, 1.08)) {
      for (int p = 0; p < 3; ++p) {
        auto pulse = Sweep(0.014, Osc::Sine, [hz](double) { return hz; },
                           [](double x) { return std::sin(kPi * std::min(1.0, x / 0.014)); });
        b.AddMono(pulse, Samples(t + p * 0.026), 0.05f, pan);
      }
    }
  }
  for (double t : {5.0, 16.5}) {
    // "Hoo ... hoo-hoo", far off.
    for (auto [at, len] : {std::pair{0.0, 0.45}, std::pair{0.75, 0.22}, std::pair{1.02, 0.4}}) {
      auto hoo = Sweep(len, Osc::Sine, [](double x) { return 390 - 25 * x; },
                       [len](double x) { return Rise(x, 0.06) * std::min(1.0, (len - x) / 0.12); });
      b.AddMono(hoo, Samples(t + at), 0.12f, -0.3f);
    }
  }
  return CloseLoop(std::move(b), 0.35f, 0.7);
}

Buffer AmbBeach() {
  // The seaside: waves rolling in every six seconds, and gulls far away.
  Buffer b;
  Rng rng(321);
  const double span = kAmbience + kBedFade;
  // A wave: swells for two seconds, breaks, then drains away; six seconds a wave, so the loop
  // holds four and the crossfade meets the same point of a wave.
  auto swell = [](double t) {
    double x = std::fmod(t, 6.0);
    return x < 2.2 ? 0.4 + 0.6 * std::pow(x / 2.2, 2) : 0.4 + 0.6 * std::exp(-(x - 2.2) / 1.3);
  };
  for (auto [pan, shift] : {std::pair{-0.5f, 0.0}, std::pair{0.5f, 0.8}})
    AddBed(b, Wind(span, false, 0.8, rng, [&, shift](double t) { return 350 + 2200 * swell(t + shift); },
                   [&, shift](double t) { return swell(t + shift); }),
           0.8f, pan);
  for (double t : {3.1, 11.6, 19.2}) {
    // "Kee-ow": a bright cry that rises and falls.
    float pan = static_cast<float>(rng.Range(-0.7, 0.7));
    for (int call = 0; call < 2; ++call) {
      double len = 0.42;
      auto cry = Sweep(len, Osc::Saw,
                       [len](double x) { double u = x / len; return 1300 + 700 * std::sin(kPi * std::min(1.0, u * 1.4)) - 300 * u; },
                       [len](double x) { return Rise(x, 0.03) * std::min(1.0, (len - x) / 0.15); });
      Svf f;
      f.Set(2200, 2.5);
      for (auto& v : cry) {
        f.Run(v);
        v = f.band;
      }
      b.AddMono(cry, Samples(t + call * 0.55), 0.09f, pan);
    }
  }
  return CloseLoop(std::move(b), 0.3f, 0.7);
}

Buffer AmbSnow() {
  // A snowy day: wind whistling softly round the corners, a far sleigh bell now and then.
  Buffer b;
  Rng rng(331);
  const double span = kAmbience + kBedFade;
  for (auto [pan, phase] : {std::pair{-0.6f, 0.0}, std::pair{0.6f, 2.0}})
    AddBed(b, Wind(span, true, 2.5, rng, [phase](double t) { return 500 + 350 * std::sin(2 * kPi * t / 8 + phase); },
                   [phase](double t) { return 0.65 + 0.35 * std::sin(2 * kPi * t / 12 + phase); }),
           0.9f, pan);
  for (double t = 1.5; t < kAmbience; t += rng.Range(3.5, 6)) {
    float pan = static_cast<float>(rng.Range(-0.6, 0.6));
    for (int k = 0; k < 4; ++k)
      b.Add(Play({{0, 100 + (k % 2) * 3, 0.05, Instrument::Bell, 0.06f, pan}}, 340 + k), Samples(t + k * 0.09));
  }
  return CloseLoop(std::move(b), 0.4f, 0.75);
}

Buffer AmbRoom() {
  // Indoors: a quiet room and a wall clock ticking once a second (tick, tock).
  Buffer b;
  Rng rng(351);
  AddBed(b, Wind(kAmbience + kBedFade, false, 0.5, rng, [](double) { return 250; }, [](double) { return 1.0; }), 0.6f, 0);
  for (int i = 0; i < static_cast<int>(kAmbience); ++i) {
    Buffer tick = Play({{0, i % 2 ? 79 : 84, 0.01, Instrument::Wood, 0.35f, 0.25f}}, 360 + (i % 2));
    for (auto* ch : {&tick.l, &tick.r}) {
      OnePole lp(2500);  // a clock across the room, not at the ear
      for (auto& v : *ch) v = lp.Low(v);
    }
    b.Add(tick, Samples(i + 0.25));
  }
  return CloseLoop(std::move(b), 0.2f, 0.4);
}

}  // namespace

const std::vector<EffectRecipe>& Effects() {
  static const std::vector<EffectRecipe> kEffects = {
      {"sfx_intro", 0.8f, Intro},
      {"sfx_click", 0.7f, Click},
      {"sfx_crowd_applause_01", 0.55f, [] { return Applause(1001, 3.0, 26); }},
      {"sfx_crowd_applause_02", 0.55f, [] { return Applause(1002, 3.6, 34); }},
      {"sfx_crowd_applause_03", 0.55f, [] { return Applause(1003, 2.6, 20); }},
      {"sfx_crowd_oohs_01", 0.6f, [] { return Oohs(2001, 1.8, 16); }},
      {"sfx_crowd_oohs_02", 0.6f, [] { return Oohs(2002, 2.1, 20); }},
      {"sfx_crowd_oohs_03", 0.6f, [] { return Oohs(2003, 1.6, 12); }},
      {"sfx_type", 0.6f, Type},
      {"sfx_score_loop", 0.5f, ScoreTick},
      {"sfx_score_stop", 0.75f, ScoreStop},
      {"sfx_timer_0", 0.7f, [] { return TimerTick(81); }},
      {"sfx_timer_1", 0.7f, [] { return TimerTick(88); }},
      {"sfx_toast_notice", 0.6f, ToastNotice},
      {"sfx_toast_error", 0.6f, ToastError},
      {"sfx_toast_unlock", 0.65f, ToastUnlock},
      {"sfx_win", 0.85f, Win},
      {"sfx_lose", 0.8f, Lose},
      {"sfx_true", 0.75f, True},
      {"sfx_false", 0.7f, False},
      {"sfx_pop", 0.7f, Pop},
      {"sfx_coin", 0.6f, Coin},
      {"sfx_spin", 0.6f, Spin},
      {"sfx_reward", 0.75f, Reward},
      // Answer options, the ad ending, the shop, the wheel, gifts and panels.
      {"sfx_option_appear", 0.6f, OptionAppear},
      {"sfx_option_pick", 0.65f, OptionPick},
      {"sfx_magic", 0.7f, Magic},
      {"sfx_buy", 0.7f, Buy},
      {"sfx_equip", 0.65f, Equip},
      {"sfx_wheel_stop", 0.7f, WheelStop},
      {"sfx_gift_open", 0.75f, GiftOpen},
      {"sfx_coins_fly", 0.6f, CoinsFly},
      {"sfx_popup_open", 0.5f, [] { return Whoosh(true); }},
      {"sfx_popup_close", 0.5f, [] { return Whoosh(false); }},
      {"sfx_locked", 0.6f, Locked},
  };
  return kEffects;
}

const std::vector<EffectRecipe>& Ambiences() {
  static const std::vector<EffectRecipe> kAmbiences = {
      {"Ambience/amb_park", 0.45f, AmbPark},   {"Ambience/amb_night", 0.45f, AmbNight},
      {"Ambience/amb_beach", 0.45f, AmbBeach}, {"Ambience/amb_snow", 0.45f, AmbSnow},
      {"Ambience/amb_room", 0.45f, AmbRoom},
  };
  return kAmbiences;
}

}  // namespace tt::soundgen
