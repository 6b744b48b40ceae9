<!DOCTYPE html>
<html>
<head><title>PHP sample</title></head>
<body>
<?php
// sample.php: PHP for the golden test.
declare(strict_types=1);

namespace App;

final class Greeter
{
    private const PREFIX = 'Hello';

    public function greet(string $name, int $times = 2): string
    {
        $out = "{$this->prefix()} $name\n";   # interpolated
        for ($i = 0; $i < $times; $i++) {
            $out .= sprintf('%s-%d', self::PREFIX, 0x1F);
        }
        return $out ?? NULL;
    }
}

$text = <<<EOT
Heredoc $name here
EOT;
echo (new Greeter())->greet($_GET['name'] ?? "world");
?>
<p>Plain HTML again &amp; more.</p>
<?= $text ?>
</body>
</html>
