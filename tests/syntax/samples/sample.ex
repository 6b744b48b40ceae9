# sample.ex: Elixir for the golden test.
defmodule Sample.Greeter do
  @moduledoc """
  Greets people. "Quotes" are fine here.
  """
  @limit 0x1F

  defstruct name: "world", count: 0

  @doc "Greets `name`."
  @type greeting :: String.t()
  def greet(name) when is_binary(name) do
    "Hello, #{String.upcase(name)}! #{@limit + 1_000}\n"
  end

  defp valid?(%{name: name}), do: name != nil

  def run(list) do
    pattern = ~r/^\d+$/i
    words = ~w(alpha beta gamma)
    raw = ~S(no #{interpolation} here)
    char = ?a
    list
    |> Enum.map(fn x -> x * 2.5e-1 end)
    |> Enum.filter(&(&1 > 0))
    |> case do
      [] -> {:error, :empty}
      items -> {:ok, items, pattern, words, raw, char, :"quoted atom"}
    end
  end
end
