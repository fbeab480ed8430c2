ardour {
	["type"]    = "dsp",
	name        = "BZF Test Signal",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	author      = "Brantix",
	description = [[Deterministic stereo test noise for the plug-in's host tests.
Each sample is a function of its timeline position only, so every render of a
session feeds the same signal however the engine splits its cycles; testsignal.py
computes the same values. Silent while the transport stands.]]
}

-- Keep these in step with testsignal.py.
local ONSET  = 4800   -- first sample of noise on the timeline
local LENGTH = 48000  -- samples of noise, then silence
local LEVEL  = 0.25

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

-- An integer hash (not a running generator): the value at a position never
-- depends on what was rendered before it.
local function sample_at (pos, channel)
	local x = (pos * 2 + channel) & 0xffffffff
	x = ((x ~ (x >> 16)) * 0x45d9f3b) & 0xffffffff
	x = ((x ~ (x >> 16)) * 0x45d9f3b) & 0xffffffff
	x = x ~ (x >> 16)
	-- 24 bits: exact in single precision.
	return ((x >> 8) - 0x800000) / 0x800000 * LEVEL
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()
	for c = 1, #outs do
		local out = outs[c]:array ()
		for i = 1, n_samples do
			local pos = start + i - 1
			if rolling and pos >= ONSET and pos < ONSET + LENGTH then
				out[i] = sample_at (pos - ONSET, c - 1)
			else
				out[i] = 0
			end
		end
	end
end
