#!/usr/bin/env lua
-- sample.lua: Lua for the golden test.
local M = {}

--[[ A long
comment ]]
--[==[ with level ]==]

function M.greet(name, times)
  times = times or 2
  for i = 1, times do
    print(string.format("Hello %s #%d\n", name, i))
  end
  return #name, 0x1F, 3.5e2
end

local text = [[
long string
]]
local t = { a = 1, ['b'] = "two", nested = { true, false, nil } }
if not t.a and t.b ~= nil then
  goto done
end
::done::
return M
