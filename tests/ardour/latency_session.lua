-- Runs inside ardour7-lua (driven by latency_test.py):
--   ardour7-lua latency_session.lua OUT_DIR PLUGIN PRESET ...
-- PLUGIN is the name Ardour lists the VST3 plug-in by; each PRESET the label
-- of a preset Ardour lists for it.
--
-- Ardour compensates a plug-in's latency on what it plays from disk, so the
-- test signal is recorded first: a track with the test signal feeds a second
-- track that records it. Then the plug-in goes on the second track, before a
-- capture, and for each preset in turn the session plays the recording from
-- the start. Writes to OUT_DIR:
--   <PRESET>.f32  the capture after the plug-in, by timeline position
--                 (32-bit float, channel 0 then channel 1)
--   latency.tsv   per preset: its label and the latency Ardour holds for the
--                 plug-in and for the track when it plays
--   done          written last: Ardour's Lua errors do not always set an exit code

local out_dir, plugin_id = arg[1], arg[2]
local common = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session_common.lua") (out_dir)
local RATE = common.RATE
local write_file, roll, save_capture = common.write_file, common.roll, common.save_capture
local labels = {}
for i = 3, #arg do
	labels[#labels + 1] = arg[i]
end

local NoGroup = PBD.GroupControlDisposition.NoGroup

local function main ()
	assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
	assert (create_session (out_dir .. "/session", "latency-test", RATE), "cannot create a session")
	local tracks = Session:new_audio_track (2, 2, nil, 2, "test", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 2, "cannot add the tracks")
	local source, track = tracks:table ()[1], tracks:table ()[2]

	-- The recording: test signal -> source's output -> track's input.
	source:input ():disconnect_all (nil)
	source:output ():disconnect_all (nil)
	local signal = ARDOUR.LuaAPI.new_luaproc (Session, "BZF Test Signal")
	assert (source:add_processor_by_index (signal, 0, nil, true) == 0, "cannot add the test signal")
	track:input ():disconnect_all (nil)
	for c = 0, 1 do
		assert (track:input ():audio (c):connect (source:output ():audio (c):name ()) == 0, "cannot connect")
	end
	track:rec_enable_control ():set_value (1, NoGroup)
	Session:maybe_enable_record (false)
	roll ()
	track:rec_enable_control ():set_value (0, NoGroup)
	track:input ():disconnect_all (nil)
	assert (track:playlist ():region_list ():size () == 1, "nothing was recorded")

	-- Playback through the plug-in.
	local proc = ARDOUR.LuaAPI.new_plugin (Session, plugin_id, ARDOUR.PluginType.VST3, "")
	assert (not proc:isnil (), "Ardour cannot load the VST3 plug-in " .. plugin_id)
	local plugin = proc:to_insert ():plugin (0)
	local presets = {}
	for preset in plugin:get_info ():get_presets (false):iter () do
		presets[preset.label] = preset
	end
	assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "cannot add the plug-in")
	local wet = ARDOUR.LuaAPI.new_luaproc (Session, "BZF Capture")
	assert (track:add_processor_by_index (wet, 1, nil, true) == 0, "cannot add the capture")

	local lines = {}
	for _, label in ipairs (labels) do
		assert (presets[label], "Ardour lists no preset " .. label)
		assert (plugin:load_preset (presets[label]), "Ardour cannot load the preset " .. label)
		-- The plug-in announces its latency; Ardour takes it up while it runs.
		ARDOUR.LuaAPI.usleep (1000000)
		roll ()
		lines[#lines + 1] = string.format ("%s\t%d\t%d", label, proc:signal_latency (), track:signal_latency ())
		save_capture (wet, label .. ".f32")
	end
	write_file ("latency.tsv", table.concat (lines, "\n") .. "\n")
end

common.run (main)
