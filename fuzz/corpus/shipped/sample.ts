// sample.ts: TypeScript for the golden test.
import type { Config } from './config';

export interface Shape {
  readonly id: number;
  name?: string;
}

type Handler = (event: unknown) => void;

enum Direction { Up = 1, Down, Left, Right }

@Component({ selector: 'app-root' })
export class AppComponent implements Shape {
  public readonly id: number = 0;
  private handlers: Record<string, Handler> = {};

  constructor(private readonly config: Config) {}

  greet(who: string): string {
    return `Hi ${who}!` as string;
  }
}

declare module 'lib' {
  export function load<T extends object>(path: string): Promise<T>;
}
