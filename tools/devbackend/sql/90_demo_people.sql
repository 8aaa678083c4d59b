-- Demo data: categories, storage objects of the demo pictures, and the demo accounts.
-- The accounts and their passwords are listed in tools/devbackend/seed/demo-accounts.md
-- (local backend only).

set client_min_messages = warning;

-- Public address of a stored object. scripts/devbackend sets kavri.public_url to the server it starts.
create or replace function pg_temp.demo_url(p_bucket text, p_path text) returns text
language sql stable as $$
  select coalesce(nullif(current_setting('kavri.public_url', true), ''), 'http://127.0.0.1:54321')
         || '/storage/v1/object/public/' || p_bucket || '/' || p_path
$$;

create or replace function pg_temp.demo_img(p_name text) returns text
language sql stable as $$ select pg_temp.demo_url('product-images', 'demo/' || p_name || '.jpg') $$;

-- ---------------------------------------------------------------------
-- Categories (ids fixed so that the demo listings can name them)
-- ---------------------------------------------------------------------
insert into public.categories (id, name, icon, sort_order) values
  (1,  'Electronics',        'devices',          100),
  (2,  'Phones & Tablets',   'smartphone',        95),
  (3,  'Vehicles',           'directions_car',    90),
  (4,  'Fashion',            'checkroom',         85),
  (5,  'Home & Furniture',   'chair',             80),
  (6,  'Property',           'home_work',         75),
  (7,  'Health & Beauty',    'spa',               70),
  (8,  'Sports & Outdoors',  'sports_soccer',     65),
  (9,  'Babies & Kids',      'child_friendly',    60),
  (10, 'Food & Agriculture', 'agriculture',       55),
  (11, 'Services',           'handyman',          50),
  (12, 'Other',              'category',        null);
do $$ begin perform setval(pg_get_serial_sequence('public.categories', 'id'), 12); end $$;

-- ---------------------------------------------------------------------
-- Storage rows of the demo pictures (the files come from tools/devbackend/seed/storage)
-- ---------------------------------------------------------------------
insert into storage.objects (bucket_id, name, metadata)
select 'product-images', 'demo/' || n || '.jpg',
       '{"mimetype": "image/jpeg", "cacheControl": "max-age=3600"}'::jsonb
  from unnest(array[
    'phone', 'laptop', 'headphones', 'tv', 'camera', 'watch', 'sofa', 'dress', 'sneakers', 'car',
    'bicycle', 'blender', 'handbag', 'tablet', 'maize', 'football', 'plumbing', 'photography',
    'cleaning', 'webdesign', 'tutoring', 'villa', 'apartment', 'land', 'office', 'house',
    'shop-cover', 'shop-interior', 'cafe-cover', 'cafe-inside', 'promo', 'shop-logo', 'cafe-logo']) n;

-- ---------------------------------------------------------------------
-- Accounts. Each auth user gets its profile row from the on_auth_user_created trigger.
-- ---------------------------------------------------------------------
create temporary table demo_people (
  n          int primary key,
  email      text,
  password   text,
  first_name text,
  last_name  text,
  city       text,
  country    text,
  bio        text,
  level      int,
  badge      text,
  offerings  jsonb,
  handle     text,
  referral   text,
  phone      text,
  age        interval
);

insert into demo_people values
  (1, 'admin@kavri.local',  'kavri-admin-2026', 'Kavri', 'Admin',   'Kampala', 'Uganda',
      'Runs the marketplace.', 3, null, '[]', 'kavri', 'ADMIN026', null, interval '400 days'),
  (2, 'amina@kavri.local',  'amina-demo-2026',  'Amina', 'Nakato',  'Kampala', 'Uganda',
      'Electronics and fashion, delivered across Kampala. Genuine items only.', 2, 'Top Provider',
      '["products", "business"]', 'amina', 'AMINA026', null, interval '200 days'),
  (3, 'brian@kavri.local',  'brian-demo-2026',  'Brian', 'Otieno',  'Nairobi', 'Kenya',
      'Plumber, photographer and web designer. Ten years in the trade.', 1, 'Verified Professional',
      '["services"]', 'brian', 'BRIAN026', null, interval '45 days'),
  (4, 'chloe@kavri.local',  'chloe-demo-2026',  'Chloe', 'Haddad',  'Dubai',   'UAE',
      'Property broker: villas, apartments and offices.', 3, null,
      '["products"]', 'chloe', 'CHLOE026', null, interval '20 days'),
  (5, 'david@kavri.local',  'david-demo-2026',  'David', 'Kato',    'Kampala', 'Uganda',
      null, 0, null, '[]', 'david', 'DAVID026', '256700100200', interval '3 days'),
  (6, 'esther@kavri.local', 'esther-demo-2026', 'Esther', 'Njeri',  'Nairobi', 'Kenya',
      'Owner of Jambo Cafe. Fresh food, home supplies and cleaning.', 0, null,
      '["services", "business", "wholesale"]', 'esther', 'ESTHER26', null, interval '2 hours');

insert into auth.users (id, email, phone, encrypted_password, email_confirmed_at, phone_confirmed_at,
                        raw_user_meta_data, raw_app_meta_data, last_sign_in_at, created_at, updated_at)
select ('00000000-0000-4000-8000-00000000000' || n)::uuid, email, phone,
       crypt(password, gen_salt('bf')), now() - age, case when phone is not null then now() - age end,
       jsonb_build_object('email', email),
       '{"provider": "email", "providers": ["email"]}'::jsonb,
       case when n <> 4 then now() - interval '1 day' end, now() - age, now() - age
  from demo_people;

update public.profiles p
   set first_name = d.first_name, last_name = d.last_name, city = d.city, country = d.country,
       bio = d.bio, verification_level = d.level, trust_badge = d.badge, seller_offerings = d.offerings,
       handle = d.handle, referral_code = d.referral, is_admin = (d.n = 1),
       profile_photo = pg_temp.demo_url('avatars', p.id || '/avatar.jpg'),
       address = case d.n when 2 then 'Plot 14, Kampala Road' when 4 then 'Marina Walk, Dubai Marina' end,
       latitude  = case d.city when 'Kampala' then 0.3476 when 'Nairobi' then -1.2921 when 'Dubai' then 25.2048 end,
       longitude = case d.city when 'Kampala' then 32.5825 when 'Nairobi' then 36.8219 when 'Dubai' then 55.2708 end,
       member_since = now() - d.age, created_at = now() - d.age
  from demo_people d
 where p.id = '00000000-0000-4000-8000-00000000000' || d.n;

-- Esther joined through Amina's referral link.
update public.profiles set referred_by = '00000000-0000-4000-8000-000000000002'
 where id = '00000000-0000-4000-8000-000000000006';

insert into storage.objects (bucket_id, name, owner, owner_id, metadata)
select 'avatars', p.id || '/avatar.jpg', p.id::uuid, p.id,
       '{"mimetype": "image/jpeg", "cacheControl": "max-age=3600"}'::jsonb
  from public.profiles p
 where p.id like '00000000-0000-4000-8000-00000000000_';
drop table demo_people;
