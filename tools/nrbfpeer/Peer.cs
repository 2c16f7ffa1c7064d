// Peer for the save-file codec: writes, reads and times the save model with the runtime's own
// BinaryFormatter, so the C++ codec can be checked against real bytes.
//   write <in.json> <out.gd> [--share-strings] [--capacity N]
//   dump <in.gd>              prints the graph's values as JSON
//   bench <in.json> <N>       times N serialize and N deserialize loops, prints ns per op as JSON
//   sample <out.bin>          writes a SampleTypes record (every primitive, array and boxing kind)
using System;
using System.Collections;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public static class Peer
{
    const BindingFlags Fields = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance;
    static bool shareStrings;
    static int capacity;

    public static int Main(string[] args)
    {
        try
        {
            if (args.Length >= 3 && args[0] == "write")
            {
                for (int i = 3; i < args.Length; i++)
                {
                    if (args[i] == "--share-strings") shareStrings = true;
                    else if (args[i] == "--capacity" && i + 1 < args.Length) capacity = int.Parse(args[++i]);
                    else throw new ArgumentException("unknown option " + args[i]);
                }
                GameData data = (GameData)FromJson(typeof(GameData), Json.Parse(File.ReadAllText(args[1])));
                using (var stream = File.Create(args[2]))
                    new BinaryFormatter().Serialize(stream, data);
                return 0;
            }
            if (args.Length == 2 && args[0] == "dump")
            {
                object graph;
                using (var stream = File.OpenRead(args[1]))
                    graph = new BinaryFormatter().Deserialize(stream);
                var sb = new StringBuilder();
                ToJson(sb, graph);
                Console.WriteLine(sb.ToString());
                return 0;
            }
            if (args.Length == 2 && args[0] == "sample")
            {
                using (var stream = File.Create(args[1]))
                    new BinaryFormatter().Serialize(stream, SampleTypes.Make());
                return 0;
            }
            if (args.Length == 3 && args[0] == "bench")
            {
                GameData data = (GameData)FromJson(typeof(GameData), Json.Parse(File.ReadAllText(args[1])));
                Bench(data, int.Parse(args[2]));
                return 0;
            }
            Console.Error.WriteLine("usage: write <in.json> <out.gd> [--share-strings] [--capacity N] | dump <in.gd> | " +
                "bench <in.json> <N> | sample <out.bin>");
            return 2;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("nrbfpeer: " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }

    static void Bench(GameData data, int n)
    {
        var formatter = new BinaryFormatter();
        var stream = new MemoryStream();
        for (int i = 0; i < 50; i++) { stream.SetLength(0); formatter.Serialize(stream, data); }
        var watch = Stopwatch.StartNew();
        for (int i = 0; i < n; i++) { stream.SetLength(0); formatter.Serialize(stream, data); }
        double serializeNs = watch.Elapsed.TotalMilliseconds * 1e6 / n;
        byte[] bytes = stream.ToArray();
        for (int i = 0; i < 50; i++) formatter.Deserialize(new MemoryStream(bytes));
        watch = Stopwatch.StartNew();
        for (int i = 0; i < n; i++) formatter.Deserialize(new MemoryStream(bytes));
        double deserializeNs = watch.Elapsed.TotalMilliseconds * 1e6 / n;
        Console.WriteLine(string.Format(CultureInfo.InvariantCulture,
            "{{\"serialize_ns\": {0:F0}, \"deserialize_ns\": {1:F0}, \"bytes\": {2}, \"iterations\": {3}}}",
            serializeNs, deserializeNs, bytes.Length, n));
    }

    static List<FieldInfo> AllFields(Type type)
    {
        var result = new List<FieldInfo>();
        for (Type t = type; t != null && t != typeof(object); t = t.BaseType)
            result.AddRange(t.GetFields(Fields | BindingFlags.DeclaredOnly));
        return result;
    }

    static string MakeString(string text)
    {
        if (text == null) return null;
        // Parsed strings are already distinct objects; sharing makes equal texts one object.
        return shareStrings ? string.Intern(text) : text;
    }

    static object FromJson(Type type, object json)
    {
        if (json == null) return null;
        if (type == typeof(string)) return MakeString((string)json);
        if (type == typeof(int)) return int.Parse((string)json, CultureInfo.InvariantCulture);
        if (type == typeof(long)) return long.Parse((string)json, CultureInfo.InvariantCulture);
        if (type == typeof(float)) return float.Parse((string)json, CultureInfo.InvariantCulture);
        if (type == typeof(double)) return double.Parse((string)json, CultureInfo.InvariantCulture);
        if (type == typeof(bool)) return (bool)json;
        if (type == typeof(UnlockType)) return (UnlockType)int.Parse((string)json, CultureInfo.InvariantCulture);
        if (type == typeof(DateTime))
        {
            var o = (Dictionary<string, object>)json;
            long ticks = long.Parse((string)o["ticks"], CultureInfo.InvariantCulture);
            int kind = int.Parse((string)o["kind"], CultureInfo.InvariantCulture);
            return new DateTime(ticks, (DateTimeKind)kind);
        }
        if (type.IsArray)
        {
            var items = (List<object>)json;
            Array array = Array.CreateInstance(type.GetElementType(), items.Count);
            for (int i = 0; i < items.Count; i++) array.SetValue(FromJson(type.GetElementType(), items[i]), i);
            return array;
        }
        if (type == typeof(List<SaveData>))
        {
            var items = (List<object>)json;
            var list = capacity > 0 ? new List<SaveData>(capacity) : new List<SaveData>();
            foreach (object item in items) list.Add((SaveData)FromJson(typeof(SaveData), item));
            return list;
        }
        var fields = (Dictionary<string, object>)json;
        object result = Activator.CreateInstance(type);
        foreach (FieldInfo field in AllFields(type))
        {
            object value;
            if (fields.TryGetValue(field.Name, out value)) field.SetValue(result, FromJson(field.FieldType, value));
        }
        return result;
    }

    static void ToJson(StringBuilder sb, object value)
    {
        if (value == null) { sb.Append("null"); return; }
        if (value is string) { Json.Quote(sb, (string)value); return; }
        if (value is bool) { sb.Append((bool)value ? "true" : "false"); return; }
        if (value is int || value is long) { sb.Append(Convert.ToString(value, CultureInfo.InvariantCulture)); return; }
        if (value is UnlockType) { sb.Append(((int)value).ToString(CultureInfo.InvariantCulture)); return; }
        if (value is float) { sb.Append(((float)value).ToString("R", CultureInfo.InvariantCulture)); return; }
        if (value is double) { sb.Append(((double)value).ToString("R", CultureInfo.InvariantCulture)); return; }
        if (value is DateTime)
        {
            var d = (DateTime)value;
            sb.Append("{\"ticks\": ").Append(d.Ticks.ToString(CultureInfo.InvariantCulture))
              .Append(", \"kind\": ").Append(((int)d.Kind).ToString(CultureInfo.InvariantCulture)).Append('}');
            return;
        }
        if (value is IEnumerable)
        {
            sb.Append('[');
            bool first = true;
            foreach (object item in (IEnumerable)value)
            {
                if (!first) sb.Append(", ");
                first = false;
                ToJson(sb, item);
            }
            sb.Append(']');
            return;
        }
        sb.Append('{');
        bool firstField = true;
        foreach (FieldInfo field in AllFields(value.GetType()))
        {
            if (!firstField) sb.Append(", ");
            firstField = false;
            Json.Quote(sb, field.Name);
            sb.Append(": ");
            ToJson(sb, field.GetValue(value));
        }
        sb.Append('}');
    }
}

// Just enough JSON: objects, arrays, strings, numbers (kept as text), true, false, null. Output is
// plain ASCII (everything else escaped) so the console encoding cannot alter it.
static class Json
{
    public static object Parse(string text)
    {
        int pos = 0;
        object result = Value(text, ref pos);
        Skip(text, ref pos);
        if (pos != text.Length) throw new FormatException("trailing JSON at " + pos);
        return result;
    }

    static void Skip(string s, ref int p) { while (p < s.Length && char.IsWhiteSpace(s[p])) p++; }

    static object Value(string s, ref int p)
    {
        Skip(s, ref p);
        if (p >= s.Length) throw new FormatException("unexpected end of JSON");
        char c = s[p];
        if (c == '{')
        {
            var o = new Dictionary<string, object>();
            p++; Skip(s, ref p);
            if (s[p] == '}') { p++; return o; }
            while (true)
            {
                Skip(s, ref p);
                string key = Str(s, ref p);
                Skip(s, ref p);
                if (s[p++] != ':') throw new FormatException("expected : at " + p);
                o[key] = Value(s, ref p);
                Skip(s, ref p);
                if (s[p] == ',') { p++; continue; }
                if (s[p] == '}') { p++; return o; }
                throw new FormatException("expected , or } at " + p);
            }
        }
        if (c == '[')
        {
            var a = new List<object>();
            p++; Skip(s, ref p);
            if (s[p] == ']') { p++; return a; }
            while (true)
            {
                a.Add(Value(s, ref p));
                Skip(s, ref p);
                if (s[p] == ',') { p++; continue; }
                if (s[p] == ']') { p++; return a; }
                throw new FormatException("expected , or ] at " + p);
            }
        }
        if (c == '"') return Str(s, ref p);
        if (string.CompareOrdinal(s, p, "true", 0, 4) == 0) { p += 4; return true; }
        if (string.CompareOrdinal(s, p, "false", 0, 5) == 0) { p += 5; return false; }
        if (string.CompareOrdinal(s, p, "null", 0, 4) == 0) { p += 4; return null; }
        int start = p;
        while (p < s.Length && "+-0123456789.eE".IndexOf(s[p]) >= 0) p++;
        if (p == start) throw new FormatException("bad JSON value at " + p);
        return s.Substring(start, p - start);
    }

    static string Str(string s, ref int p)
    {
        if (s[p] != '"') throw new FormatException("expected string at " + p);
        p++;
        var sb = new StringBuilder();
        while (s[p] != '"')
        {
            char c = s[p++];
            if (c != '\\') { sb.Append(c); continue; }
            char e = s[p++];
            switch (e)
            {
                case 'n': sb.Append('\n'); break;
                case 't': sb.Append('\t'); break;
                case 'r': sb.Append('\r'); break;
                case 'b': sb.Append('\b'); break;
                case 'f': sb.Append('\f'); break;
                case 'u': sb.Append((char)Convert.ToInt32(s.Substring(p, 4), 16)); p += 4; break;
                default: sb.Append(e); break;
            }
        }
        p++;
        return sb.ToString();
    }

    public static void Quote(StringBuilder sb, string s)
    {
        sb.Append('"');
        foreach (char c in s)
        {
            if (c == '"' || c == '\\') sb.Append('\\').Append(c);
            else if (c < 0x20 || c > 0x7E) sb.Append("\\u").Append(((int)c).ToString("x4"));
            else sb.Append(c);
        }
        sb.Append('"');
    }
}
