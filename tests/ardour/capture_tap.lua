ardour {
	["type"]    = "dsp",
	name        = "BZF Capture",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	author      = "Brantix",
	description = [[Passes audio through and keeps a copy of what passes at
timeline positions 0 .. FRAMES-1 while the transport rolls, in its shared
memory: channel 0 first, then channel 1. The session script reads it back.
Indexed by position, so a capture needs no alignment of its own.]]
}

local FRAMES = 72000 -- keep in step with host_session.lua

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_init (rate)
	self:shmem ():allocate (2 * FRAMES)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
		end
	end
	if not Session:transport_rolling () then
		return
	end
	local start = Session:transport_sample ()
	if start >= FRAMES or start + n_samples <= 0 then
		return
	end
	local store = self:shmem ():to_float (0):array ()
	for c = 1, 2 do
		local audio = outs[c]:array ()
		local base = (c - 1) * FRAMES + 1
		for i = 1, n_samples do
			local pos = start + i - 1
			if pos >= 0 and pos < FRAMES then
				store[base + pos] = audio[i]
			end
		end
	end
end
