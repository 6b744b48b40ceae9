// sample.cs: C# for the golden test.
#region Usings
using System;
using System.Collections.Generic;
#endregion

namespace Demo
{
    [Serializable]
    public sealed record class Point(int X, int Y);

    /// <summary>A class.</summary>
    public class Program
    {
        private const string Path = @"C:\temp\""quoted"".txt";
        private static readonly int Hex = 0xFF_FF;

        public static async Task Main(string[] args)
        {
            var name = args.Length > 0 ? args[0] : "world";
            Console.WriteLine($"Hello, {name.ToUpper()}! {{literal}} \t");
            var raw = """
                raw "text" here
                """;
            char c = '\n';
            await Task.Delay(10);
            foreach (var p in new List<Point> { new(1, 2) }) { Console.WriteLine(p); }
        }
    }
}
