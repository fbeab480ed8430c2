-- Runs inside ardour7-lua (driven by ardour_test.py):
--   ardour7-lua preset_session.lua OUT_DIR FORMAT PLUGIN
-- Loads every preset Ardour lists for the plug-in, one after the other; after
-- each, saves the session as a snapshot of its own (where Ardour keeps the
-- plug-in's state as the plug-in hands it over). Writes to OUT_DIR:
--   session/     the session and its snapshots
--   presets.tsv  for each preset a line "preset<TAB>label<TAB>snapshot name",
--                then one line per parameter: "value<TAB>label<TAB>value
--                Ardour's control reads"
--   done         written last: Ardour's Lua errors do not always set an exit code

local out_dir, format, plugin_id = arg[1], arg[2], arg[3]
local common = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session_common.lua") (out_dir)
local RATE = common.RATE
local write_file = common.write_file
local PLUGIN_CONTROL = 7   -- Evoral parameter types (ARDOUR::AutomationType)
local PLUGIN_PROPERTY = 8

local function values (proc)
	local lines = {}
	local automatable = proc:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		local value
		if param:type () == PLUGIN_CONTROL then
			value = ARDOUR.LuaAPI.get_processor_param (proc, param:id (), true)
		elseif param:type () == PLUGIN_PROPERTY then
			value = automatable:automation_control (param, false):get_value ()
		end
		if value then
			local label = automatable:automation_control (param, false):desc ().label
			lines[#lines + 1] = string.format ("value\t%s\t%.9g", label, value)
		end
	end
	return lines
end

local function main ()
	assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
	assert (create_session (out_dir .. "/session", "preset-test", RATE), "cannot create a session")
	local tracks = Session:new_audio_track (2, 2, nil, 1, "test", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 1, "cannot add a track")

	local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
	local proc = ARDOUR.LuaAPI.new_plugin (Session, plugin_id, kind, "")
	assert (not proc:isnil (), "Ardour cannot load " .. format .. " plug-in " .. plugin_id)
	assert (tracks:front ():add_processor_by_index (proc, 0, nil, true) == 0, "cannot add the plug-in")

	local plugin = proc:to_insert ():plugin (0)
	local lines = {}
	local n = 0
	for preset in plugin:get_info ():get_presets (false):iter () do
		assert (plugin:load_preset (preset), "Ardour cannot load the preset " .. preset.label)
		-- The engine runs the plug-in meanwhile.
		ARDOUR.LuaAPI.usleep (300000)
		n = n + 1
		local snapshot = "preset-" .. n
		assert (Session:save_state (snapshot, false, false, false, false, false) == 0,
			"cannot save the snapshot " .. snapshot)
		lines[#lines + 1] = "preset\t" .. preset.label .. "\t" .. snapshot
		for _, line in ipairs (values (proc)) do
			lines[#lines + 1] = line
		end
	end
	write_file ("presets.tsv", table.concat (lines, "\n") .. "\n")
end

common.run (main)
