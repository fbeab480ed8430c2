"""Demonstrations of the plug-in: presets, renders and measurements made
through the built module with the project's VST2 host tool."""
