-- What the sessions the Ardour tests run share: files in the output folder,
-- waiting on Ardour, playing the timeline past the captures, saving a
-- capture, and running a session's main so that "done" marks success.
-- A session loads it from its own folder:
--   local common = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session_common.lua") (out_dir)

local RATE = 48000
local FRAMES = 72000       -- capture_tap.lua
local TRS = ARDOUR.TransportRequestSource.TRS_UI

return function (out_dir)
	local common = { RATE = RATE, FRAMES = FRAMES }

	function common.write_file (name, text)
		local f = assert (io.open (out_dir .. "/" .. name, "wb"))
		f:write (text)
		f:close ()
	end

	function common.wait_for (what, seconds, ready)
		for _ = 1, seconds * 100 do
			if ready () then
				return
			end
			ARDOUR.LuaAPI.usleep (10000)
		end
		error ("timed out waiting for " .. what)
	end

	-- Plays the timeline from 0 until the captures are full.
	function common.roll ()
		Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, TRS)
		common.wait_for ("the locate to 0", 10, function () return Session:transport_sample () == 0 end)
		Session:request_roll (TRS)
		common.wait_for ("the transport to pass the capture", 2 * FRAMES / RATE + 10,
			function () return Session:transport_sample () > FRAMES + RATE // 10 end)
		Session:request_stop (false, false, TRS)
		common.wait_for ("the transport to stop", 10, function () return Session:transport_stopped () end)
	end

	-- A capture tap's frames, 32-bit float, channel 0 then channel 1.
	function common.save_capture (tap, name)
		local store = tap:to_insert ():plugin (0):to_luaproc ():shmem ():to_float (0):array ()
		local parts = {}
		for i = 1, 2 * FRAMES do
			parts[i] = string.pack ("<f", store[i])
		end
		common.write_file (name, table.concat (parts))
	end

	-- Runs `main`; "done" is written only when it finished without an error
	-- (Ardour's Lua errors do not always set an exit code).
	function common.run (main)
		local ok, err = pcall (main)
		if ok then
			common.write_file ("done", "ok\n")
		else
			print ("ERROR: " .. tostring (err))
		end
		close_session ()
	end

	return common
end
