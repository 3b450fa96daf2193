// SPDX-License-Identifier: MIT
// Random sequences of LV2 calls, in the order LV2 allows them (run only while active, the
// instantiation-class calls one at a time): any port values, NaN and out-of-range included;
// ports connected, moved and disconnected; runs of any length; activation toggled; the state
// saved and restored, damaged or not. Nothing may crash, trip a sanitizer or put a NaN out.
#include "Lv2TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
// Drives kInstances plugin instances through kCallsPerInstance random LV2 calls each. RandomHost
// owns one Mersenne Twister seeded by the test, so every pick repeats from run to run with the
// same seed: sample rate, block option, variant, call kind, port value, run length and state
// damage. RunOneInstance instantiates one instance and connects every port to its own storage. It
// then loops over calls and tracks activation, so run happens only while active and an active
// instance is deactivated before cleanup. Saved state lives in the loop's vector and reaches
// restore through Damaged, whose copy in restoreFrom outlives the call.
constexpr int kInstances = 40;
constexpr int kCallsPerInstance = 30;
constexpr size_t kLongestRun = 6000;

class RandomHost
{
public:
    explicit RandomHost(uint32_t seed) : rng(seed) {}

    void RunOneInstance()
    {
        // Rates 0 and 2e6 may be refused; every other rate must be accepted, as checked below.
        // Block 0 leaves the block-length options out of the features, and one host in five is
        // built without the URID map.
        const double rates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 0.0, 2.0e6};
        const int blocks[] = {0, 1, 64, 333, 4096, 100000};
        const double rate = rates[Pick(std::size(rates))];
        Lv2TestHost host(blocks[Pick(std::size(blocks))], Pick(5) != 0);
        const uint32_t index = static_cast<uint32_t>(Pick(TestTable().Variants().size()));
        const LV2_Descriptor* d = TestTable().Get(index);
        // Taken from the same variant as the descriptor, so the port indices below match what
        // instantiate set up.
        const Lv2PortLayout layout = TestTable().Variants()[index].ports;
        LV2_Handle h = d->instantiate(d, rate, "", host.Features());
        if (!h)
        {
            EXPECT_TRUE(rate <= 0.0 || rate >= 2.0e6) << "refused " << rate;
            return;
        }
        auto* plugin = static_cast<IAudioPluginLV2*>(h);

        std::vector<float> controls(static_cast<size_t>(layout.nParams), 0.0f);
        float latency = -1.0f;
        float enabled = 1.0f;
        // One buffer per audio port, indexed by port minus FirstAudioIn(). Each is kLongestRun
        // long, so any run length picked below fits.
        std::vector<std::vector<float>> audio(static_cast<size_t>(layout.nIn + layout.nOut),
                                              std::vector<float>(kLongestRun));
        for (uint32_t p = 0; p < static_cast<uint32_t>(layout.nParams); ++p)
            d->connect_port(h, p, &controls[p]);
        // Follows where the latency port points, so the check after a run reads latency only while
        // it is still connected there.
        float* latencyPort = &latency;
        d->connect_port(h, layout.LatencyPort(), latencyPort);
        d->connect_port(h, layout.EnabledPort(), &enabled);
        for (uint32_t p = layout.FirstAudioIn(); p < layout.NPorts(); ++p)
            d->connect_port(h, p, audio[p - layout.FirstAudioIn()].data());

        const auto* state =
            static_cast<const LV2_State_Interface*>(d->extension_data(LV2_STATE__interface));
        std::vector<Lv2TestInstance::Stored> saved;
        bool active = false;
        for (int call = 0; call < kCallsPerInstance; ++call)
        {
            // Eight equally likely kinds: a port value, a reconnection, an activation toggle, a
            // save, a restore, and for 5 to 7 a run, so three eighths of the calls try to run.
            switch (Pick(8))
            {
            case 0:
                // One value change in four hits the enabled port with NaN or one of -0.5, 0.5 and
                // 1.5; the rest put a random value on a random control.
                if (Pick(4) == 0)
                    enabled = Pick(2) == 0 ? std::numeric_limits<float>::quiet_NaN()
                                           : static_cast<float>(Pick(3)) - 0.5f;
                else
                    controls[Pick(controls.size())] = RandomControlValue(*plugin);
                break;
            case 1:
            {
                // Disconnect, reconnect, or feed an output with its own input (in place).
                const uint32_t p = static_cast<uint32_t>(Pick(layout.NPorts() + 1));
                void* target = nullptr;
                // p can equal NPorts(), one past the last port, and that index always gets null
                // because this branch needs p < NPorts(). A third of the other picks are
                // disconnected as well.
                if (Pick(3) != 0 && p < layout.NPorts())
                {
                    // Ports below LatencyPort() are indexed into controls by p. An audio port gets
                    // any audio buffer, so an output may share an input's storage.
                    if (p < layout.LatencyPort())
                        target = &controls[p];
                    else if (p == layout.LatencyPort())
                        target = &latency;
                    else if (p == layout.EnabledPort())
                        target = &enabled;
                    else
                        target = audio[Pick(audio.size())].data();
                }
                d->connect_port(h, p, target);
                if (p == layout.LatencyPort())
                    latencyPort = static_cast<float*>(target);
                break;
            }
            case 2:
                if (active)
                    d->deactivate(h);
                else
                    d->activate(h);
                active = !active;
                break;
            case 3:
                // Cleared first because StoreCallback appends; otherwise older entries would stay
                // ahead of the new ones.
                saved.clear();
                if (state)
                    state->save(h, Lv2TestInstance::StoreCallback, &saved, LV2_STATE_IS_POD,
                                nullptr);
                break;
            case 4:
                if (state)
                    state->restore(h, Lv2TestInstance::RetrieveCallback, Damaged(saved, host), 0,
                                   nullptr);
                break;
            default:
                if (!active)
                    break;
                // Reset before each run, so a positive value shows that this run wrote it.
                latency = -1.0f;
                RunAndCheck(d, h, audio, layout);
                if (latencyPort == &latency)
                {
                    EXPECT_GT(latency, 0.0f);
                }
                break;
            }
        }
        if (active)
            d->deactivate(h);
        d->cleanup(h);
    }

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

    float RandomControlValue(const IAudioPluginLV2& plugin)
    {
        const IParam* p =
            plugin.GetParam(static_cast<int>(Pick(static_cast<size_t>(plugin.NParams()))));
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  1e30f,
                                  -1e30f,
                                  static_cast<float>(p->GetMin()),
                                  static_cast<float>(p->GetMax())};
        // One value in three is special: NaN, an infinity, ±1e30, or exactly an end of the range.
        // Otherwise the range is widened by half its span on each side, e.g. min 0 and max 100
        // give values in [-50, 150].
        if (Pick(3) == 0)
            return specials[Pick(std::size(specials))];
        const double span = p->GetMax() - p->GetMin();
        return static_cast<float>(std::uniform_real_distribution<double>(
            p->GetMin() - 0.5 * span, p->GetMax() + 0.5 * span)(rng));
    }

    void RunAndCheck(const LV2_Descriptor* d, LV2_Handle h, std::vector<std::vector<float>>& audio,
                     const Lv2PortLayout& layout)
    {
        // Each length has a quarter chance: 0, 1, a uniform 1..kLongestRun, or exactly
        // kLongestRun. Every channel, outputs included, gets fresh noise in [-1, 1] before the
        // run.
        const size_t lengths[] = {0, 1, Pick(kLongestRun) + 1, kLongestRun};
        const size_t n = lengths[Pick(std::size(lengths))];
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (auto& channel : audio)
            for (size_t i = 0; i < n; ++i)
                channel[i] = sample(rng);
        d->run(h, static_cast<uint32_t>(n));
        // Channels from nIn on are outputs. An assertion here returns only from this helper, and
        // the test stops after the current instance.
        for (size_t c = static_cast<size_t>(layout.nIn); c < audio.size(); ++c)
            for (size_t i = 0; i < n; ++i)
                ASSERT_TRUE(std::isfinite(audio[c][i])) << "channel " << c << " sample " << i;
    }

    /// The last saved state, or a damaged copy: other bytes, another length, another type,
    /// NaN values, or nothing at all.
    std::vector<Lv2TestInstance::Stored>* Damaged(const std::vector<Lv2TestInstance::Stored>& saved,
                                                  Lv2TestHost& host)
    {
        // Kept in a member so the pointer handed to restore stays valid for the whole call. When
        // nothing is saved yet, one entry of 64 zero bytes typed as a chunk is made under a mapped
        // key.
        restoreFrom = saved;
        if (restoreFrom.empty())
            restoreFrom.push_back({host.Map("urn:tarnwig:zt-subra#state"), std::vector<uint8_t>(64),
                                   host.Map(LV2_ATOM__Chunk), 0});
        auto& bytes = restoreFrom[0].bytes;
        // Six equal cases; case 5 restores the copy unchanged. Case 1 cuts the value or pads it
        // with zeros to 0..129 bytes.
        switch (Pick(6))
        {
        case 0:
            for (auto& b : bytes)
                b = static_cast<uint8_t>(Pick(256));
            break;
        case 1:
            bytes.resize(Pick(130));
            break;
        case 2:
            restoreFrom[0].type = host.Map(LV2_ATOM__Float);
            break;
        case 3:
            // Only whole 8-byte slots get a NaN: 64 bytes take eight, and 12 bytes take one and
            // keep their last four.
            for (size_t i = 0; i + 8 <= bytes.size(); i += 8)
            {
                const double nan = std::numeric_limits<double>::quiet_NaN();
                std::memcpy(&bytes[i], &nan, sizeof nan);
            }
            break;
        case 4:
            restoreFrom.clear();
            break;
        default:
            break;
        }
        return &restoreFrom;
    }

    std::mt19937 rng;
    std::vector<Lv2TestInstance::Stored> restoreFrom;
};
} // namespace

TEST(Lv2RandomCalls, NoCrashNoNaN)
{
    // The fixed seed lets a failure reproduce. SCOPED_TRACE names the failing instance, and the
    // loop ends at the first fatal failure.
    RandomHost host(20261213u);
    for (int i = 0; i < kInstances; ++i)
    {
        SCOPED_TRACE(i);
        host.RunOneInstance();
        if (HasFatalFailure())
            return;
    }
}
