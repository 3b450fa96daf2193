-- SPDX-License-Identifier: MIT
-- ZT Subra in a headless Ardour session, driven by ardour7-lua in three phases (one process
-- each, chosen by SUBRA_PHASE) in the folder SUBRA_WORK:
--   create  : a 48 kHz session with one stereo track holding a silent two-second region
--             (its sources are then overwritten with the test signal);
--   process : ZT Subra on the track; export with both mixes at 0, then with the harmonics up;
--             save the session;
--   reload  : load the saved session and check the plugin's parameter values;
--   check   : compare the exports with the signal (no session).
-- Every step prints a line starting with "subra:" so the stage can tell how far a run got.

local work = assert(os.getenv("SUBRA_WORK"), "SUBRA_WORK is not set")
local phase = assert(os.getenv("SUBRA_PHASE"), "SUBRA_PHASE is not set")
local uri = os.getenv("SUBRA_URI") or "urn:tarnwig:zt-subra:stereo"
local rate = 48000
local length = 2 * rate
local sessionDir = work .. "/session"
local sessionName = "subra"

-- Standard error, unbuffered: a crash later must not swallow it.
local function step(text) io.stderr:write("subra: ", text, "\n") end

-- ---- Sound files: 32-bit float WAV, read and written without Ardour ----

local function readWav(path)
  local f = assert(io.open(path, "rb"), "cannot open " .. path)
  local bytes = f:read("a")
  f:close()
  assert(bytes:sub(1, 4) == "RIFF" and bytes:sub(9, 12) == "WAVE", path .. " is not a WAV file")
  local pos, channels, data = 13, nil, nil
  while pos + 8 <= #bytes do
    local id, size = bytes:sub(pos, pos + 3), string.unpack("<I4", bytes, pos + 4)
    if id == "fmt " then
      local tag, ch, _, _, _, bits = string.unpack("<I2I2I4I4I2I2", bytes, pos + 8)
      assert((tag == 3 or tag == 0xFFFE) and bits == 32, path .. " is not 32-bit float")
      channels = ch
    elseif id == "data" then
      data = { pos + 8, size }
    end
    pos = pos + 8 + size + (size % 2)
  end
  assert(channels and data, path .. " has no format or no data")
  local frames = data[2] // (4 * channels)
  local out = {}
  for c = 1, channels do out[c] = {} end
  local p = data[1]
  for i = 1, frames do
    for c = 1, channels do
      out[c][i], p = string.unpack("<f", bytes, p)
    end
  end
  return out
end

local function writeMonoWav(path, samples)
  local parts = {}
  for i = 1, #samples do parts[i] = string.pack("<f", samples[i]) end
  local data = table.concat(parts)
  local f = assert(io.open(path, "wb"), "cannot write " .. path)
  f:write("RIFF", string.pack("<I4", 36 + #data), "WAVE",
          "fmt ", string.pack("<I4I2I2I4I4I2I2", 16, 3, 1, rate, rate * 4, 4, 32),
          "data", string.pack("<I4", #data), data)
  f:close()
end

-- The test signal: a 55 Hz bass note with its octave; the right channel a little quieter.
local function testSignal(gain)
  local s = {}
  for i = 1, length do
    local t = (i - 1) / rate
    s[i] = gain * (0.4 * math.sin(2 * math.pi * 55 * t) + 0.1 * math.sin(2 * math.pi * 110 * t))
  end
  return s
end

-- Power of one frequency over samples [first, last] (Goertzel).
local function power(x, hz, first, last)
  local k = 2 * math.cos(2 * math.pi * hz / rate)
  local s1, s2 = 0, 0
  for i = first, last do
    s1, s2 = x[i] + k * s1 - s2, s1
  end
  return s1 * s1 + s2 * s2 - k * s1 * s2
end

-- The parameter settings of the two exports, by port label.
local dry = { PhantomMix = 0, SubMix = 0 }
local wet = { PhantomMix = 100, SubMix = 60, SubOrder = 2.5, Threshold = -80, OutGain = -3 }

local function findPlugin(track)
  local i = 0
  while true do
    local proc = track:nth_plugin(i)
    if proc:isnil() then return nil end
    local insert = proc:to_insert()
    if not insert:isnil() and insert:plugin(0):unique_id() == uri then return proc end
    i = i + 1
  end
end

-- Index of the control port named label, counting every control port as Ardour does.
local function paramIndex(proc, label)
  local plugin = proc:to_insert():plugin(0)
  for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_label(i) == label then return i end
  end
  error("no parameter " .. label)
end

local function setParams(proc, values)
  for label, v in pairs(values) do
    assert(ARDOUR.LuaAPI.set_processor_param(proc, paramIndex(proc, label), v), label)
  end
end

local function export(name)
  local e = Session:simple_export()
  assert(e:set_preset(os.getenv("SUBRA_EXPORT_PRESET")), "export preset not found")
  e:set_folder(work)
  e:set_name(name)
  e:set_range(0, length)
  assert(e:run_export(), "export " .. name .. " failed")
  step("exported " .. name)
end

if phase == "create" then
  assert(create_session(sessionDir, sessionName, rate), "cannot create the session")
  local tracks = Session:new_audio_track(2, 2, nil, 1, "bass",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local track = tracks:front()
  -- Bouncing an empty range leaves a region over silent sources of the length asked.
  local itt = ARDOUR.InterThreadInfo()
  local region = track:bounce_range(0, length, itt, track:main_outs(), false, "signal")
  assert(not region:isnil(), "bounce failed")
  local ar = region:to_audioregion()
  ar:set_fade_in_active(false)
  ar:set_fade_out_active(false)
  track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
  Session:save_state("", false, false, false, false, false)
  step("created " .. track:playlist():region_list():size() .. " region")
  close_session()
  -- The silent sources become the test signal; their peak files are rebuilt on load.
  local audio = sessionDir .. "/interchange/session/audiofiles/"
  writeMonoWav(audio .. "signal%L.wav", testSignal(1.0))
  writeMonoWav(audio .. "signal%R.wav", testSignal(0.8))
  os.execute("rm -rf '" .. sessionDir .. "/peaks'")
  step("signal written")
elseif phase == "process" then
  assert(load_session(sessionDir, sessionName), "cannot load the session")
  local track = Session:route_by_name("bass"):to_track()
  local proc = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType.LV2, "")
  assert(not proc:isnil(), "ZT Subra not found")
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "cannot insert ZT Subra")
  step("inserted")
  setParams(proc, dry)
  export("dry")
  setParams(proc, wet)
  export("wet")
  Session:save_state("", false, false, false, false, false)
  step("saved")
elseif phase == "reload" then
  assert(load_session(sessionDir, sessionName), "cannot load the session")
  local proc = findPlugin(Session:route_by_name("bass"):to_track())
  assert(proc, "ZT Subra is not on the track after reloading")
  for label, expected in pairs(wet) do
    local v = ARDOUR.LuaAPI.get_processor_param(proc, paramIndex(proc, label))
    step(string.format("param %s %.9g", label, v))
    assert(v == expected, label .. " came back as " .. v .. ", not " .. expected)
  end
  step("reloaded")
  close_session()
end

if phase == "check" then
  local audio = sessionDir .. "/interchange/session/audiofiles/"
  local input = { readWav(audio .. "signal%L.wav")[1], readWav(audio .. "signal%R.wav")[1] }
  local dryOut, wetOut = readWav(work .. "/dry.wav"), readWav(work .. "/wet.wav")
  assert(#dryOut == 2 and #dryOut[1] >= length and #wetOut[1] >= length, "exports too short")
  -- Away from the ends: the first half second holds the fade-in and the plugin's start.
  local first, last = rate // 2, length - rate // 4
  local latency = tonumber(os.getenv("SUBRA_LATENCY") or "2048")
  for c = 1, 2 do
    local aligned, late = 0, 0
    for i = first, last do
      aligned = math.max(aligned, math.abs(dryOut[c][i] - input[c][i]))
      late = math.max(late, math.abs(dryOut[c][i] - input[c][i - latency]))
    end
    step(string.format("dry channel %d: largest difference %.3g aligned, %.3g one latency late",
                       c, aligned, late))
    assert(aligned < 1e-4, "with both mixes at 0 the output is not the input")
    assert(late > 100 * aligned, "the output is not aligned with the input")
  end
  -- Over exactly one second, a whole number of periods of the note: the note's own power
  -- does not leak into the harmonics' frequencies.
  for _, hz in ipairs({ 165, 220, 275 }) do
    local before = power(dryOut[1], hz, first, first + rate - 1)
    local after = power(wetOut[1], hz, first, first + rate - 1)
    step(string.format("harmonic %d Hz: %.1f dB above the dry output", hz,
                       10 * math.log(after / before, 10)))
    assert(after > 1e4 * before, "no phantom harmonic at " .. hz .. " Hz")
  end
  step("checked")
end
