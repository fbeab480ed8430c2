-- Runs inside ardour7-lua (driven by ardour_test.py):
--   ardour7-lua host_session.lua OUT_DIR FORMAT PLUGIN [NAME=VALUE ...]
-- FORMAT is VST3 or LV2, PLUGIN the name (VST3) or URI (LV2) Ardour knows it by.
--
-- One track: test signal -> capture "dry" -> the plug-in -> capture "wet".
-- The settings are made before the plug-in joins the track, so its first
-- processed frame already has them, as in the reference render.
-- Writes to OUT_DIR:
--   parameters.tsv  every control and property Ardour shows for the plug-in:
--                   kind, key, label, default, toggled, the step its controls move by
--   settings.tsv    the value Ardour reads back for each NAME after setting it
--   dry.f32 wet.f32 the captures, 32-bit float, channel 0 then channel 1
--   done            written last: Ardour's Lua errors do not always set an exit code
--
-- Why captures and not Session:simple_export(): in Ardour 7.3 the export's
-- freewheeling with the Dummy backend corrupts the heap now and then (a
-- crash in about one run of six, even in an empty session).

local out_dir, format, plugin_id = arg[1], arg[2], arg[3]
local common = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session_common.lua") (out_dir)
local RATE = common.RATE
local write_file, roll, save_capture = common.write_file, common.roll, common.save_capture
local settings = {}
for i = 4, #arg do
	local name, value = arg[i]:match ("^(.*)=([^=]*)$")
	assert (name and tonumber (value), "bad setting '" .. tostring (arg[i]) .. "'")
	settings[#settings + 1] = { name = name, value = tonumber (value) }
end

local PLUGIN_CONTROL = 7   -- Evoral parameter types (ARDOUR::AutomationType)
local PLUGIN_PROPERTY = 8

local function add (track, proc, index, what)
	assert (not proc:isnil (), what .. " not found")
	assert (track:add_processor_by_index (proc, index, nil, true) == 0, "cannot add " .. what)
end

-- Everything the host lets a user or a script set on the plug-in: its
-- controls (ports or VST3 parameters) and its LV2 properties.
local function plugin_controls (proc)
	local list = {}
	local automatable = proc:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		if param:type () == PLUGIN_CONTROL or param:type () == PLUGIN_PROPERTY then
			local ac = automatable:automation_control (param, false)
			list[#list + 1] = { param = param, control = ac, desc = ac:desc () }
		end
	end
	return list
end

local function list_parameters (proc)
	local lines = {}
	for _, c in ipairs (plugin_controls (proc)) do
		local kind, key
		if c.param:type () == PLUGIN_CONTROL then
			kind, key = "control", tostring (c.param:id ())
		else
			-- Ardour names property controls "property-<URI>".
			kind, key = "property", c.control:name ():gsub ("^property%-", "")
		end
		lines[#lines + 1] = string.format ("%s\t%s\t%s\t%.9g\t%s\t%.9g", kind, key, c.desc.label,
			c.desc.normal, c.desc.toggled and "toggled" or "", c.desc.step)
	end
	write_file ("parameters.tsv", table.concat (lines, "\n") .. "\n")
end

-- VST3 parameters are controls, set as such; JUCE's LV2 parameters are
-- properties, reached through their automation controls (patch:Set messages).
local function apply_settings (proc)
	local by_name = {}
	for _, c in ipairs (plugin_controls (proc)) do
		by_name[c.desc.label] = c
	end
	for _, s in ipairs (settings) do
		local c = assert (by_name[s.name], "no control or property named '" .. s.name .. "'")
		if c.param:type () == PLUGIN_CONTROL then
			assert (ARDOUR.LuaAPI.set_processor_param (proc, c.param:id (), s.value),
				"set_processor_param refused " .. s.name)
		else
			c.control:set_value (s.value, PBD.GroupControlDisposition.NoGroup)
		end
	end
	return by_name
end

local function read_back (proc, by_name)
	local lines = {}
	for _, s in ipairs (settings) do
		local c = by_name[s.name]
		local now
		if c.param:type () == PLUGIN_CONTROL then
			now = ARDOUR.LuaAPI.get_processor_param (proc, c.param:id (), true)
		else
			now = c.control:get_value ()
		end
		lines[#lines + 1] = string.format ("%s\t%.9g", s.name, now)
	end
	write_file ("settings.tsv", table.concat (lines, "\n") .. "\n")
end

local function main ()
	assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
	assert (create_session (out_dir .. "/session", "host-test", RATE), "cannot create a session")
	assert (Session:nominal_sample_rate () == RATE, "session rate is not " .. RATE)

	local tracks = Session:new_audio_track (2, 2, nil, 1, "test", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 1, "cannot add a track")
	local track = tracks:front ()
	track:input ():disconnect_all (nil)

	add (track, ARDOUR.LuaAPI.new_luaproc (Session, "BZF Test Signal"), 0, "the test signal")
	local dry = ARDOUR.LuaAPI.new_luaproc (Session, "BZF Capture")
	add (track, dry, 1, "the dry capture")

	local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
	local proc = ARDOUR.LuaAPI.new_plugin (Session, plugin_id, kind, "")
	assert (not proc:isnil (), "Ardour cannot load " .. format .. " plug-in " .. plugin_id)
	list_parameters (proc)
	local by_name = apply_settings (proc)
	add (track, proc, 2, "the plug-in")

	local wet = ARDOUR.LuaAPI.new_luaproc (Session, "BZF Capture")
	add (track, wet, 3, "the wet capture")

	-- Let the engine run the plug-in for a while: its glides settle.
	ARDOUR.LuaAPI.usleep (500000)
	read_back (proc, by_name)

	roll ()
	save_capture (dry, "dry.f32")
	save_capture (wet, "wet.f32")
end

common.run (main)
