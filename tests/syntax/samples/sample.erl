%% sample.erl: Erlang for the golden test.
-module(sample).
-export([start/0, area/1]).
-define(LIMIT, 16#1F).
-record(point, {x = 0 :: integer(), y = 0}).

%% @doc The area of a shape. TODO: more shapes
-type shape() :: {circle, number()} | {rect, number(), number()}.
area({circle, R}) ->
    math:pi() * R * R;
area({rect, W, H}) when W > 0, H > 0 ->
    W * H.

start() ->
    P = #point{x = 3, y = 4},
    Name = "Erlang",
    io:format("Hello, ~s! ~p~n", [Name, P#point.x]),
    Atom = 'quoted atom',
    C = $a, Nl = $\n,
    N = 2#1010 + 1_000 + 2.5e-3,
    F = fun lists:reverse/1,
    receive
        {ok, Value} -> Value;
        _Other -> ?LIMIT
    after 1000 ->
        {error, timeout, Atom, C, Nl, N, F}
    end.
