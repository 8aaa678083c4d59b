-- Public tables, views and their helper functions.

set client_min_messages = warning;


-- ---------------------------------------------------------------------
-- Generic helpers
-- ---------------------------------------------------------------------
create or replace function public.set_updated_at() returns trigger
language plpgsql as $$
begin
  new.updated_at := now();
  return new;
end $$;

-- Keeps the listed columns unchanged on UPDATE when the caller is a plain
-- API user (anon/authenticated) who is not an administrator.
-- SECURITY DEFINER functions (owner postgres) and service_role pass through.
create or replace function public.keep_protected_columns() returns trigger
language plpgsql as $$
declare
  n jsonb := to_jsonb(new);
  o jsonb := to_jsonb(old);
  c text;
begin
  if current_user not in ('anon', 'authenticated') or public.is_admin() then
    return new;
  end if;
  foreach c in array tg_argv loop
    n := jsonb_set(n, array[c], coalesce(o -> c, 'null'::jsonb));
  end loop;
  return jsonb_populate_record(new, n);
end $$;

-- ---------------------------------------------------------------------
-- People
-- ---------------------------------------------------------------------
create table public.profiles (
  id                 text primary key,                 -- = auth.users.id (text form)
  user_id            text not null unique,             -- always = id (client filters updates by user_id)
  email              text,
  phone              text,
  first_name         text,                             -- also the "shop name" of the shop profile
  last_name          text,
  handle             text unique,
  profile_photo      text,
  cover_photo        text,
  bio                text,
  country            text,
  city               text,
  address            text,
  latitude           double precision,
  longitude          double precision,
  rating             numeric(3,2) not null default 0,
  review_count       integer      not null default 0,
  verification_level integer      not null default 0 check (verification_level >= 0),
  trust_badge        text,                             -- "Top Provider", "Verified Professional", ...
  seller_offerings   jsonb        not null default '[]'::jsonb
                     check (jsonb_typeof(seller_offerings) = 'array'),
  is_admin           boolean      not null default false,
  referral_code      text unique,
  referred_by        text,                             -- profiles.id of the referrer (no FK on purpose: keeps profiles embeds unambiguous)
  member_since       timestamptz  not null default now(),
  deleted_at         timestamptz,
  created_at         timestamptz  not null default now(),
  updated_at         timestamptz  not null default now(),
  constraint profiles_user_id_is_id check (user_id = id)
);

create or replace function public.is_admin() returns boolean
language sql stable security definer set search_path = public as $$
  select coalesce((select p.is_admin from public.profiles p where p.id = auth.uid()::text), false)
$$;

create or replace function public.new_referral_code() returns text
language plpgsql volatile as $$
declare c text;
begin
  loop
    c := upper(substr(encode(gen_random_bytes(6), 'hex'), 1, 8));
    exit when not exists (select 1 from public.profiles where referral_code = c);
  end loop;
  return c;
end $$;

create trigger profiles_updated_at before update on public.profiles
  for each row execute function public.set_updated_at();
create trigger profiles_protect before update on public.profiles
  for each row execute function public.keep_protected_columns(
    'rating', 'review_count', 'verification_level', 'trust_badge', 'is_admin',
    'referral_code', 'referred_by', 'member_since', 'deleted_at', 'created_at');

-- A profiles row for every new auth user (the client also upserts / inserts it itself).
create or replace function public.handle_new_user() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  insert into public.profiles (id, user_id, email, phone, referral_code, referred_by)
  values (new.id::text, new.id::text, new.email, new.phone, public.new_referral_code(),
          (select p.id from public.profiles p
            where p.referral_code = nullif(new.raw_user_meta_data ->> 'ref', '')))
  on conflict (id) do nothing;
  return new;
end $$;
create trigger on_auth_user_created after insert on auth.users
  for each row execute function public.handle_new_user();

create or replace function public.handle_deleted_user() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  delete from public.profiles where id = old.id::text;
  return old;
end $$;
create trigger on_auth_user_deleted after delete on auth.users
  for each row execute function public.handle_deleted_user();

-- ---------------------------------------------------------------------
-- Catalogue
-- ---------------------------------------------------------------------
create table public.categories (
  id         integer generated by default as identity primary key,  -- MUST be a JSON integer
  name       text    not null,
  icon       text,
  sort_order integer,                                                -- client orders DESC nulls last
  is_active  boolean not null default true,
  created_at timestamptz not null default now()
);

create table public.businesses (
  id              text primary key default gen_random_uuid()::text,
  owner_id        text not null references public.profiles(id) on delete cascade,
  business_name   text not null default '',
  description     text,
  business_type   text,                 -- label from businessTypeCategories ("Clothing Store")
  category        text,                 -- category of that type ("Fashion & Apparel") or null
  opening_hours   jsonb check (opening_hours is null or jsonb_typeof(opening_hours) = 'object'),
  delivery_areas  text,
  logo_url        text,
  cover_image_url text,
  website         text,
  email           text,
  phone           text,
  whatsapp        text,
  country         text,
  city            text,
  address         text,
  latitude        double precision,
  longitude       double precision,
  instagram       text,
  facebook        text,
  youtube         text,
  tiktok          text,
  twitter         text,
  linkedin        text,
  telegram        text,
  verified_status text not null default 'unverified',   -- any value but 'unverified' = verified badge
  created_at      timestamptz not null default now(),
  updated_at      timestamptz not null default now()
);
create index businesses_owner_created_idx on public.businesses (owner_id, created_at desc);
create index businesses_created_idx on public.businesses (created_at desc);
create trigger businesses_updated_at before update on public.businesses
  for each row execute function public.set_updated_at();
create trigger businesses_protect before update on public.businesses
  for each row execute function public.keep_protected_columns('owner_id', 'verified_status', 'created_at');

create table public.business_images (
  id          text primary key default gen_random_uuid()::text,
  business_id text not null references public.businesses(id) on delete cascade,
  image_url   text not null,
  sort_order  integer not null default 0,          -- client never sends it
  created_at  timestamptz not null default now()
);
create index business_images_business_idx on public.business_images (business_id, sort_order);

create table public.products (
  id                 text primary key default gen_random_uuid()::text,
  seller_id          text not null references public.profiles(id) on delete cascade,  -- the ONLY FK products -> profiles ("seller:profiles")
  shop_id            text references public.businesses(id) on delete set null,
  category_id        integer references public.categories(id) on delete set null,
  subcategory_id     integer references public.categories(id) on delete set null,
  title              text not null,
  description        text,
  price              numeric(14,2) not null default 0 check (price >= 0),
  sold_price         numeric(14,2),
  currency           text not null default 'UGX',
  condition          text check (condition is null or condition in ('New', 'Used', 'Refurbished')),
  negotiable         boolean not null default false,
  delivery_available boolean not null default false,
  stock_quantity     integer,
  location           text,
  country            text,
  status             text not null default 'approved'
                     check (status in ('approved', 'paused', 'sold', 'pending', 'rejected')),
  is_sponsored       boolean not null default false,
  is_featured        boolean not null default false,
  view_count         integer not null default 0,
  trending_score     double precision not null default 0,
  ranking_score      double precision not null default 0,
  created_at         timestamptz not null default now(),
  updated_at         timestamptz not null default now()
);
create index products_status_created_idx on public.products (status, created_at desc);
create index products_seller_created_idx on public.products (seller_id, created_at desc);
create index products_category_idx on public.products (category_id);
create index products_trending_idx on public.products (is_sponsored desc, trending_score desc, created_at desc);
create trigger products_updated_at before update on public.products
  for each row execute function public.set_updated_at();
create trigger products_protect before update on public.products
  for each row execute function public.keep_protected_columns(
    'seller_id', 'is_sponsored', 'is_featured', 'view_count', 'trending_score', 'ranking_score', 'created_at');

-- Fill country (used by the trending "country ilike" filter, never sent by the client)
-- and the seller's shop (enables "View Shop") on insert.
create or replace function public.products_fill_defaults() returns trigger
language plpgsql as $$
begin
  if new.country is null then
    if position(',' in coalesce(new.location, '')) > 0 then
      new.country := nullif(btrim(regexp_replace(new.location, '^.*,', '')), '');
    else
      select nullif(p.country, '') into new.country from public.profiles p where p.id = new.seller_id;
    end if;
  end if;
  if new.shop_id is null then
    select b.id into new.shop_id from public.businesses b
     where b.owner_id = new.seller_id order by b.created_at desc limit 1;
  end if;
  return new;
end $$;
create trigger products_fill before insert on public.products
  for each row execute function public.products_fill_defaults();

create table public.product_images (
  id         text primary key default gen_random_uuid()::text,
  product_id text not null references public.products(id) on delete cascade,
  image_url  text not null,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);
create index product_images_product_idx on public.product_images (product_id, sort_order);

create table public.product_specs (
  id         text primary key default gen_random_uuid()::text,
  product_id text not null references public.products(id) on delete cascade,
  name       text not null,
  value      text,
  sort_order integer,                          -- client orders DESC nulls last
  created_at timestamptz not null default now()
);
create index product_specs_product_idx on public.product_specs (product_id);

-- internal: per-user product views (feeds user_interest_categories); not read by the client
create table public.product_views (
  id         bigint generated always as identity primary key,
  product_id text not null references public.products(id) on delete cascade,
  viewer_id  text,
  viewed_at  timestamptz not null default now()
);
create index product_views_viewer_idx on public.product_views (viewer_id, viewed_at desc);

create table public.services (
  id                   text primary key default gen_random_uuid()::text,
  provider_id          text not null references public.profiles(id) on delete cascade, -- ONLY FK -> profiles ("provider:profiles")
  category_id          integer references public.categories(id) on delete set null,
  title                text not null,
  description          text,
  starting_price       numeric(14,2) not null default 0 check (starting_price >= 0),
  currency             text not null default 'UGX',
  service_area         text,
  experience_years     integer,
  availability_enabled boolean not null default true,
  status               text not null default 'approved'
                       check (status in ('approved', 'paused', 'pending', 'rejected')),
  rating               numeric(3,2) not null default 0,
  review_count         integer not null default 0,
  is_sponsored         boolean not null default false,
  created_at           timestamptz not null default now(),
  updated_at           timestamptz not null default now()
);
create index services_status_created_idx on public.services (status, created_at desc);
create index services_provider_created_idx on public.services (provider_id, created_at desc);
create trigger services_updated_at before update on public.services
  for each row execute function public.set_updated_at();
create trigger services_protect before update on public.services
  for each row execute function public.keep_protected_columns(
    'provider_id', 'rating', 'review_count', 'is_sponsored', 'created_at');

create table public.service_images (
  id         text primary key default gen_random_uuid()::text,
  service_id text not null references public.services(id) on delete cascade,
  image_url  text not null,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);
create index service_images_service_idx on public.service_images (service_id, sort_order);

create table public.service_packages (
  id            text primary key default gen_random_uuid()::text,
  service_id    text not null references public.services(id) on delete cascade,
  package_name  text not null default '',
  price         numeric(14,2) not null default 0,
  delivery_time text,
  description   text,
  sort_order    integer not null default 0,
  created_at    timestamptz not null default now()
);
create index service_packages_service_idx on public.service_packages (service_id, sort_order);

create table public.properties (
  id             text primary key default gen_random_uuid()::text,
  broker_id      text not null references public.profiles(id) on delete cascade,  -- ONLY FK -> profiles ("broker:profiles")
  property_type  text check (property_type is null or property_type in
                   ('house', 'apartment', 'land', 'commercial', 'office', 'villa')),
  title          text not null,
  description    text,
  price          numeric(16,2) not null default 0 check (price >= 0),
  currency       text not null default 'USD',
  country        text,
  city           text,
  address        text,
  bedrooms       integer check (bedrooms is null or bedrooms >= 0),
  bathrooms      integer check (bathrooms is null or bathrooms >= 0),
  parking_spaces integer,
  square_feet    numeric(12,2),
  latitude       double precision,
  longitude      double precision,
  status         text not null default 'approved'
                 check (status in ('approved', 'paused', 'sold', 'rented', 'pending', 'rejected')),
  is_sponsored   boolean not null default false,
  created_at     timestamptz not null default now(),
  updated_at     timestamptz not null default now()
);
create index properties_status_type_idx on public.properties (status, property_type);
create index properties_broker_created_idx on public.properties (broker_id, created_at desc);
create trigger properties_updated_at before update on public.properties
  for each row execute function public.set_updated_at();
create trigger properties_protect before update on public.properties
  for each row execute function public.keep_protected_columns('broker_id', 'is_sponsored', 'created_at');

create table public.property_images (
  id          text primary key default gen_random_uuid()::text,
  property_id text not null references public.properties(id) on delete cascade,
  image_url   text not null,
  sort_order  integer not null default 0,
  created_at  timestamptz not null default now()
);
create index property_images_property_idx on public.property_images (property_id, sort_order);

-- ---------------------------------------------------------------------
-- Social
-- ---------------------------------------------------------------------
create table public.favorites (
  id          text primary key default gen_random_uuid()::text,
  user_id     text not null references public.profiles(id) on delete cascade,
  entity_type text not null default 'product'
              check (entity_type in ('product', 'service', 'property', 'business')),
  entity_id   text not null,                       -- polymorphic, no FK (any text accepted)
  created_at  timestamptz not null default now(),
  constraint favorites_user_entity_key unique (user_id, entity_type, entity_id)
);

create table public.follows (
  follower_id  text not null references public.profiles(id) on delete cascade,
  following_id text not null references public.profiles(id) on delete cascade,
  created_at   timestamptz not null default now(),
  primary key (follower_id, following_id),
  check (follower_id <> following_id)
);
create index follows_following_idx on public.follows (following_id);

create table public.blocks (
  blocker_id text not null references public.profiles(id) on delete cascade,
  blocked_id text not null references public.profiles(id) on delete cascade,
  created_at timestamptz not null default now(),
  primary key (blocker_id, blocked_id),
  check (blocker_id <> blocked_id)
);

create table public.reports (
  id          text primary key default gen_random_uuid()::text,
  reporter_id text not null references public.profiles(id) on delete cascade,
  target_type text not null check (target_type in
                ('product', 'user', 'service', 'property', 'business', 'message', 'review')),
  target_id   text not null,
  reason      text not null,
  details     text,
  status      text not null default 'open' check (status in ('open', 'reviewing', 'resolved', 'dismissed')),
  resolved_by text,
  resolved_at timestamptz,
  created_at  timestamptz not null default now(),
  constraint reports_reporter_target_key unique (reporter_id, target_type, target_id)  -- => SQLSTATE 23505
);

create table public.reviews (
  id          text primary key default gen_random_uuid()::text,
  reviewer_id text not null references public.profiles(id) on delete cascade,  -- ONLY FK -> profiles ("reviewer:profiles")
  entity_type text not null check (entity_type in ('product', 'service', 'business', 'property_broker', 'shop')),
  entity_id   text not null,                        -- polymorphic (property_broker => the PROPERTY id)
  rating      numeric(2,1) not null check (rating between 1 and 5),
  comment     text,
  created_at  timestamptz not null default now(),
  updated_at  timestamptz not null default now(),
  constraint reviews_reviewer_entity_key unique (reviewer_id, entity_type, entity_id)  -- => SQLSTATE 23505
);
create index reviews_entity_idx on public.reviews (entity_type, entity_id, created_at desc);
create trigger reviews_updated_at before update on public.reviews
  for each row execute function public.set_updated_at();

create table public.verification_requests (
  id            text primary key default gen_random_uuid()::text,
  user_id       text not null references public.profiles(id) on delete cascade,
  legal_name    text not null,
  business_name text,
  note          text,
  documents     jsonb not null default '[]'::jsonb,   -- object paths in bucket "verification-docs"
  status        text not null default 'pending' check (status in ('pending', 'approved', 'rejected')),
  admin_note    text,
  reviewed_by   text,
  reviewed_at   timestamptz,
  created_at    timestamptz not null default now(),
  updated_at    timestamptz not null default now()
);
create index verification_requests_user_idx on public.verification_requests (user_id, created_at desc);
create unique index verification_requests_one_pending on public.verification_requests (user_id) where status = 'pending';
create trigger verification_requests_updated_at before update on public.verification_requests
  for each row execute function public.set_updated_at();

-- ---------------------------------------------------------------------
-- Trade
-- ---------------------------------------------------------------------
create table public.bookings (
  id          text primary key default gen_random_uuid()::text,
  service_id  text not null,
  client_id   text not null,
  provider_id text not null,
  booking_date date not null,                 -- client sends 'YYYY-MM-DD'
  start_time  text,                           -- "Morning" | "Afternoon" | "Evening" | "Flexible" (TEXT, not time)
  end_time    text,
  notes       text,
  status      text not null default 'pending'
              check (status in ('pending', 'accepted', 'rejected', 'rescheduled', 'completed', 'cancelled')),
  created_at  timestamptz not null default now(),
  updated_at  timestamptz not null default now(),
  constraint bookings_service_id_fkey  foreign key (service_id)  references public.services(id) on delete cascade,
  constraint bookings_client_id_fkey   foreign key (client_id)   references public.profiles(id) on delete cascade,
  constraint bookings_provider_id_fkey foreign key (provider_id) references public.profiles(id) on delete cascade
);
create index bookings_client_idx on public.bookings (client_id, booking_date desc);
create index bookings_provider_idx on public.bookings (provider_id, booking_date desc);
create trigger bookings_updated_at before update on public.bookings
  for each row execute function public.set_updated_at();

create table public.service_bookings (        -- never inserted by the client
  id           text primary key default gen_random_uuid()::text,
  service_id   text references public.services(id) on delete set null,  -- ONLY FK -> services ("service:services")
  provider_id  text not null references public.profiles(id) on delete cascade,
  customer_id  text not null references public.profiles(id) on delete cascade,
  booking_date date,
  booking_time text,
  phone        text,
  notes        text,
  status       text not null default 'pending'
               check (status in ('pending', 'accepted', 'declined', 'completed', 'cancelled')),
  created_at   timestamptz not null default now(),
  updated_at   timestamptz not null default now()
);
create index service_bookings_provider_idx on public.service_bookings (provider_id, created_at desc);
create index service_bookings_customer_idx on public.service_bookings (customer_id, created_at desc);
create trigger service_bookings_updated_at before update on public.service_bookings
  for each row execute function public.set_updated_at();

create table public.product_orders (
  id         text primary key default gen_random_uuid()::text,
  product_id text references public.products(id) on delete set null,    -- ONLY FK -> products ("product:products")
  seller_id  text not null references public.profiles(id) on delete cascade,
  buyer_id   text not null references public.profiles(id) on delete cascade,
  quantity   integer not null default 1 check (quantity >= 1),
  total      numeric(14,2) not null default 0,
  currency   text not null default 'UGX',
  phone      text not null,
  location   text not null,
  note       text,
  status     text not null default 'pending'
             check (status in ('pending', 'confirmed', 'delivering', 'delivered', 'cancelled')),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index product_orders_seller_idx on public.product_orders (seller_id, created_at desc);
create index product_orders_buyer_idx on public.product_orders (buyer_id, created_at desc);
create trigger product_orders_updated_at before update on public.product_orders
  for each row execute function public.set_updated_at();

-- ---------------------------------------------------------------------
-- Messaging and notifications
-- ---------------------------------------------------------------------
create table public.conversations (
  id                text primary key default gen_random_uuid()::text,
  created_by        text default (auth.uid()::text),   -- lets the creator read the row back before participants exist
  last_message_text text,                              -- maintained by trigger
  last_message_at   timestamptz,                       -- maintained by trigger
  created_at        timestamptz not null default now(),
  updated_at        timestamptz not null default now()
);
create trigger conversations_updated_at before update on public.conversations
  for each row execute function public.set_updated_at();

create table public.conversation_participants (
  id              text primary key default gen_random_uuid()::text,
  conversation_id text not null references public.conversations(id) on delete cascade,
  user_id         text not null references public.profiles(id) on delete cascade,  -- ONLY FK -> profiles ("profile:profiles")
  last_read_at    timestamptz,
  created_at      timestamptz not null default now(),
  constraint conversation_participants_conv_user_key unique (conversation_id, user_id)
);
create index conversation_participants_user_idx on public.conversation_participants (user_id);

create table public.messages (
  id              text primary key default gen_random_uuid()::text,
  conversation_id text not null references public.conversations(id) on delete cascade,
  sender_id       text not null references public.profiles(id) on delete cascade,
  content         text not null default '',
  message_type    text not null default 'text' check (message_type in ('text', 'image')),
  attachment_url  text,                                  -- object path in bucket "chat-media"
  status          text not null default 'sent' check (status in ('sent', 'delivered', 'read')),
  created_at      timestamptz not null default now(),
  updated_at      timestamptz not null default now()
);
create index messages_conversation_created_idx on public.messages (conversation_id, created_at);
create index messages_unread_idx on public.messages (conversation_id) where status <> 'read';
alter table public.messages replica identity full;     -- deletes/updates carry conversation_id to realtime
create trigger messages_updated_at before update on public.messages
  for each row execute function public.set_updated_at();

create table public.notifications (                     -- created by the backend only
  id          text primary key default gen_random_uuid()::text,
  user_id     text not null references public.profiles(id) on delete cascade,
  type        text,          -- order|message|booking|rating|follow|promo|price_drop|ai|other
  title       text,
  body        text,
  message     text,          -- legacy alternative of body (read when body is null)
  entity_type text,          -- product|service|booking|conversation|message|search|...
  entity_id   text,
  related_id  text,          -- legacy alternative of entity_id
  data        jsonb,
  is_read     boolean not null default false,
  created_at  timestamptz not null default now()
);
create index notifications_user_created_idx on public.notifications (user_id, created_at desc);
alter table public.notifications replica identity full;

-- ---------------------------------------------------------------------
-- Promotion and reporting
-- ---------------------------------------------------------------------
create table public.ads (
  id           text primary key default gen_random_uuid()::text,
  user_id      text not null references public.profiles(id) on delete cascade,
  title        text not null,
  description  text,
  image_url    text,
  budget       numeric(14,2) not null check (budget > 0),
  daily_budget numeric(14,2) not null check (daily_budget > 0),
  start_date   timestamp not null,      -- client sends zone-less local text; keep it zone-less
  end_date     timestamp not null,
  status       text not null default 'active' check (status in ('active', 'paused', 'completed')),
  entity_type  text,
  entity_id    text,
  impressions  integer not null default 0,
  clicks       integer not null default 0,
  conversions  integer default 0,
  spend        numeric(14,2) not null default 0,
  created_at   timestamptz not null default now(),
  updated_at   timestamptz not null default now(),
  check (end_date > start_date)
);
create index ads_user_created_idx on public.ads (user_id, created_at desc);
create trigger ads_updated_at before update on public.ads
  for each row execute function public.set_updated_at();
create trigger ads_protect before update on public.ads
  for each row execute function public.keep_protected_columns(
    'user_id', 'impressions', 'clicks', 'conversions', 'spend', 'created_at');

create table public.admin_alerts (
  id          text primary key default gen_random_uuid()::text,
  title       text,
  body        text,
  severity    text default 'medium',          -- critical|high|medium|low
  is_resolved boolean not null default false,
  resolved_by text,
  resolved_at timestamptz,
  created_at  timestamptz not null default now()
);
create index admin_alerts_open_idx on public.admin_alerts (created_at desc) where not is_resolved;

create table public.market_reports (
  id         text primary key default gen_random_uuid()::text,
  title      text,
  summary    text,
  details    jsonb,
  period     text,
  created_at timestamptz not null default now()
);

create table public.ai_insights (
  id           text primary key default gen_random_uuid()::text,
  kind         text not null default 'ceo_daily',
  insight_date date not null default current_date,
  summary      text,
  details      jsonb,
  created_at   timestamptz not null default now()
);
create index ai_insights_kind_date_idx on public.ai_insights (kind, insight_date desc);

create table public.ai_usage (
  id                text primary key default gen_random_uuid()::text,
  feature           text,
  model             text,
  prompt_tokens     integer,
  completion_tokens integer,
  total_tokens      integer,                 -- MUST be integer
  cost_estimate     numeric(12,6),
  user_id           text,
  created_at        timestamptz not null default now()
);

-- internal: deletion queue for kavri_delete_my_account
create table public.account_deletions (
  user_id      text primary key,
  requested_at timestamptz not null default now(),
  purged_at    timestamptz
);

-- Metrics as live views (the client only reads them; a table with the same
-- columns filled by a job would serve equally).
create view public.seller_metrics as
select p.id                                                         as seller_id,
       coalesce(nullif(btrim(concat_ws(' ', nullif(p.first_name, ''), nullif(p.last_name, ''))), ''),
                'KAVRI User')                                       as seller_name,
       p.profile_photo                                              as seller_photo,
       (select count(*) from public.products x
         where x.seller_id = p.id and x.status = 'approved')::integer as listings,
       (select count(*) from public.products x
         where x.seller_id = p.id and x.status = 'sold')::integer     as total_sales,
       coalesce((select sum(coalesce(x.sold_price, x.price)) from public.products x
                  where x.seller_id = p.id and x.status = 'sold'), 0)::numeric(14,2) as total_revenue,
       p.rating                                                     as rating,
       p.review_count                                               as reviews,
       (select count(*) from public.follows f where f.following_id = p.id)::integer as followers,
       p.member_since                                               as joined_at
  from public.profiles p
 where p.deleted_at is null
   and (p.id = auth.uid()::text or public.is_admin());

create view public.analytics_metrics as
select (select count(*) from public.profiles where deleted_at is null)::integer          as total_users,
       (select count(*) from auth.users
         where last_sign_in_at > now() - interval '30 days')::integer                     as active_users,
       (select count(*) from public.products where status = 'approved')::integer          as total_listings,
       (select count(*) from public.services where status = 'approved')::integer          as total_services,
       (select count(*) from public.properties where status = 'approved')::integer        as total_properties,
       (select count(*) from public.businesses)::integer                                  as total_businesses,
       coalesce((select sum(coalesce(sold_price, price)) from public.products
                  where status = 'sold'), 0)::numeric(16,2)                                as total_revenue,
       coalesce((select sum(spend) from public.ads), 0)::numeric(16,2)                    as total_ads_spend,
       (select count(*) from public.product_orders where status = 'delivered')::integer   as total_orders,
       ((select count(*) from public.bookings)
        + (select count(*) from public.service_bookings))::integer                        as total_bookings,
       coalesce((select round(avg(rating), 2) from public.reviews), 0)::numeric(3,2)      as average_rating,
       now()                                                                              as last_updated
 where public.is_admin();

